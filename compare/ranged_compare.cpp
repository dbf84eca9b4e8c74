#include "compare/ranged_compare.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "compare/edition_check.h"
#include "compare/range_split.h"
#include "count/piece_count.h"
#include "platform/diagnostics.h"
#include "platform/worker.h"

namespace quill {
namespace {

// The checks of both lists before a range.
struct Carry {
  CheckCarry old_list;
  CheckCarry new_list;
};

enum class Outcome : uint8_t {
  kRunning,
  kDone,         // ended where its ranges do, as the single pass
  kRanToEnd,     // merged on to the lists' ends, or ended the comparison
  kMergeAgain,   // memory refused ahead of its turn: merged again by the
                 // run's thread
  kOutOfMemory,  // memory refused in its turn
};

// What a range's merge hands the run's thread in its turn.
struct RangeResult {
  ChangeCounts counts;
  Carry after;
  bool old_unended = false;
  bool new_unended = false;
  int32_t old_failure = 0;  // of a failed read of the list
  int32_t new_failure = 0;
  PieceCounts old_piece;  // what its merge counted of each list
  PieceCounts new_piece;
};

// What the run's thread and the ranges' threads share, under `mutex`.
struct Shared {
  std::mutex mutex;
  // The run's thread waits on `changed` for a take, an outcome or a thread
  // that ends; the ranges' threads wait on `turns` for their turns.
  std::condition_variable changed;
  std::condition_variable turns;
  const RangePlan* plan = nullptr;
  int next = 1;            // the range the next free thread takes
  int running = 0;         // the threads that may still take a range
  int turn = 0;            // the range whose turn it is
  bool cancelled = false;  // every range not yet in its turn is dropped
  Carry carry;             // the checks before range `turn`
  TextFile* report = nullptr;
  EntrySink entries;  // its context: the TextFile the entries go to
  const std::vector<Str30>* not_points = nullptr;  // of the lists' counts
  std::vector<Outcome> outcomes;                   // of each range
  RangeResult in_turn;  // of the range in its turn, once ended
};

// The bytes of a range's file merged ahead of its turn past its buffer, up
// to a fixed room, kept over the worker's ranges.
struct HeldBytes {
  std::unique_ptr<char[]> bytes;
  size_t room = 0;
  size_t fill = 0;
};

// A thread that merges ranges, one after another, and what it reads them
// with.
struct RangeWorker {
  explicit RangeWorker(FileSystem& files)
      : io(files), old_list(io), new_list(io), report(io), log(io) {}
  Shared* shared = nullptr;
  IoContext io;
  TextFile old_list;
  TextFile new_list;
  TextFile report;        // its buffer holds the range's bytes until its turn
  TextFile log;           // and this one its entries', when they are taken
  HeldBytes report_held;  // and these what their buffers cannot
  HeldBytes log_held;
  // The range at hand.
  int index = 0;
  EditionCheck old_check;
  EditionCheck new_check;
  RangeEnd old_end;
  RangeEnd new_end;
  MergeRange range;
  PieceCounter old_count;  // count the lines the range's merge reads
  PieceCounter new_count;
  bool in_turn = false;  // took its turn: its bytes go to the report
  std::jthread thread;
};

// Waits, outside any merge, for the range's turn: false when the ranges are
// cancelled first.
bool WaitForTurn(RangeWorker& w) {
  Shared& shared = *w.shared;
  std::unique_lock lock(shared.mutex);
  shared.turns.wait(lock,
                    [&] { return shared.cancelled || shared.turn == w.index; });
  return !shared.cancelled;
}

// Whether the range merged ahead, in its turn, shows what the single pass
// had shown from its first line: it ran to its ends, or paused, with every
// byte held, no read failed, its checks met no problem and its first Boss
// line of the new list follows the last one before it in order. (The old
// list's needs
// no look: its first Boss line here is not smaller than the new list's, so
// a node of the range before as great comes after the new list's next
// range's first node, and that merge went past its ends.)
bool AheadAsTheSinglePass(const RangeWorker& w) {
  const CheckCarry& carry = w.shared->carry.new_list;
  const std::string& first = w.shared->plan->new_first[w.index];
  return !w.range.stopped && w.io.pending_error == 0 &&
         NoProblem(w.old_check) && NoProblem(w.new_check) &&
         FollowsInOrder(w.new_check, first, carry);
}

// Takes the range's turn: its checks go on from the ranges before it, and
// from now on each write goes through at once, so that a report that fails
// stops the merge where it stops the single pass.
void TakeTurn(RangeWorker& w) {
  TakeCarry(w.old_check, w.shared->carry.old_list);
  TakeCarry(w.new_check, w.shared->carry.new_list);
  w.report.pass_on = true;
  w.log.pass_on = true;
  w.in_turn = true;
}

// Writes a range's bytes to `out` in the range's turn; before it, holds
// them while they fit, else fails, which ends the merge ahead.
int64_t HoldOrWrite(RangeWorker& w, HeldBytes& held, TextFile& out,
                    const char* bytes, size_t n) {
  if (w.in_turn) {
    WriteText(out, std::string_view(bytes, n));
    if (out.io->pending_error != 0) return -EIO;
    return static_cast<int64_t>(n);
  }
  if (held.room - held.fill < n) return -ENOBUFS;
  std::memcpy(held.bytes.get() + held.fill, bytes, n);
  held.fill += n;
  return static_cast<int64_t>(n);
}

// Gives `held` a room of `room` bytes.
void MakeRoom(HeldBytes& held, int64_t room) {
  held.room = room > 0 ? static_cast<size_t>(room) : 0;
  held.bytes.reset(new char[held.room > 0 ? held.room : 1]);
}

// The ByteSink of a range's report.
int64_t DrainRange(void* context, const char* bytes, size_t n) {
  RangeWorker& w = *static_cast<RangeWorker*>(context);
  return HoldOrWrite(w, w.report_held, *w.shared->report, bytes, n);
}

// The ByteSink of a range's entries.
int64_t DrainRangeEntries(void* context, const char* bytes, size_t n) {
  RangeWorker& w = *static_cast<RangeWorker*>(context);
  return HoldOrWrite(w, w.log_held,
                     *static_cast<TextFile*>(w.shared->entries.context), bytes,
                     n);
}

// The sink of a range's merge: its own buffer, when entries are taken.
EntrySink RangeSink(RangeWorker& w) {
  if (w.shared->entries.take == nullptr) return {};
  return {w.shared->entries.take, &w.log};
}

// The go_past of a range: only in its turn; ahead of it the merge stops.
bool GoPastRange(void* context) {
  return static_cast<RangeWorker*>(context)->in_turn;
}

// The give_up of a range: ahead of its turn, once its checks met a problem,
// which refuses it its turn whatever follows; its lines are not read on
// for nothing.
bool GiveUpRange(void* context) {
  const RangeWorker& w = *static_cast<const RangeWorker*>(context);
  return !w.in_turn && (!NoProblem(w.old_check) || !NoProblem(w.new_check));
}

// Whether a room holds less than half its bytes free.
bool HalfFull(const HeldBytes& held) { return held.fill > held.room / 2; }

// The pause of a range: ahead of its turn, once half its room is taken,
// so that it keeps its place and goes on in its turn with every byte held
// (rather than running past its room, to be merged again).
bool PauseRange(void* context) {
  const RangeWorker& w = *static_cast<const RangeWorker*>(context);
  const bool log = w.shared->entries.take != nullptr;
  return !w.in_turn &&
         (HalfFull(w.report_held) || (log && HalfFull(w.log_held)));
}

// The end of a list's range before range `next`, from its plan.
RangeEnd EndOf(const std::vector<int64_t>& begin,
               const std::vector<std::string>& first, int next) {
  const auto i = static_cast<size_t>(next);
  return {begin[i], first[i]};
}

const std::vector<Str30>& NotPointNames(const Shared& shared) {
  static const std::vector<Str30> kNone;
  return shared.not_points != nullptr ? *shared.not_points : kNone;
}

// Makes both counters count the pieces of the lists that begin at bytes
// `old_begin` and `new_begin`.
void StartPieces(PieceCounter& old_count, PieceCounter& new_count,
                 const std::vector<Str30>& not_points, int64_t old_begin,
                 int64_t new_begin) {
  StartPiece(old_count, not_points, old_begin);
  StartPiece(new_count, not_points, new_begin);
}

// The counts of both lists, joined piece by piece in the lists' order from
// the passes that read them: the first range's, each range's in its turn,
// and the merge again of the rest.
struct CountsJoin {
  PieceJoin old_list;
  PieceJoin new_list;
};

// Joins what `old_count` and `new_count` counted of a pass just ended.
void JoinPass(CountsJoin& join, PieceCounter& old_count,
              PieceCounter& new_count) {
  JoinPiece(join.old_list, EndPiece(old_count));
  JoinPiece(join.new_list, EndPiece(new_count));
}

// Makes the worker's readers, report and checks ready for range `i`, its
// held bytes empty.
void SetUpRange(RangeWorker& w, int i) {
  const RangePlan& plan = *w.shared->plan;
  const bool old_last = plan.old_begin[i + 1] == plan.old_begin[plan.count];
  const bool new_last = i + 1 == plan.count;
  ReadBetween(w.old_list, plan.old_begin[i],
              old_last ? INT64_MAX : plan.old_begin[i + 1]);
  ReadBetween(w.new_list, plan.new_begin[i],
              new_last ? INT64_MAX : plan.new_begin[i + 1]);
  w.old_end = EndOf(plan.old_begin, plan.old_first, i + 1);
  w.new_end = EndOf(plan.new_begin, plan.new_first, i + 1);
  w.range = MergeRange{.old_end = old_last ? nullptr : &w.old_end,
                       .new_end = new_last ? nullptr : &w.new_end,
                       .go_past = GoPastRange,
                       .give_up = GiveUpRange,
                       .pause = PauseRange,
                       .context = &w};
  w.index = i;
  w.in_turn = false;
  // A merge of the range again starts with no failure of the one before.
  w.io.pending_error = 0;
  for (TextFile* list : {&w.old_list, &w.new_list}) {
    list->read_failed = false;
    list->failure = 0;
    list->unended = false;
  }
  w.report_held.fill = 0;
  w.log_held.fill = 0;
  OpenForWritingTo(w.report, {DrainRange, &w}, "");
  if (w.shared->entries.take != nullptr) {
    OpenForWritingTo(w.log, {DrainRangeEntries, &w}, "");
  }
  StartEditionCheck(w.old_check, *w.old_list.files, NoteName(w.old_list));
  StartEditionCheck(w.new_check, *w.new_list.files, NoteName(w.new_list));
  StartSilently(w.old_check);
  StartSilently(w.new_check);
  StartPieces(w.old_count, w.new_count, NotPointNames(*w.shared),
              plan.old_begin[i], plan.new_begin[i]);
}

// Merges the worker's range, its counters counting the lines it reads.
ChangeCounts MergeRangeOf(RangeWorker& w) {
  return MergeListRange(w.old_list, w.new_list, w.report, w.old_check,
                        w.new_check, &w.range, RangeSink(w),
                        &w.old_count.counter, &w.new_count.counter);
}

// Writes what a range merged ahead holds of `file`'s bytes to `out`.
void WriteHeld(const HeldBytes& held, const TextFile& file, TextFile& out) {
  WriteText(out, std::string_view(held.bytes.get(), held.fill));
  WriteText(out, std::string_view(file.buffer, static_cast<size_t>(file.fill)));
}

// Merges range `i` ahead of its turn, waits for its turn, and then writes
// its bytes through and goes on where it paused, or, when the merge ahead
// does not show what the single pass had shown, merges it again from its
// first line in its turn; its result.
Outcome MergeRangeInTurn(RangeWorker& w, int i, RangeResult& result) {
  try {
    SetUpRange(w, i);
    result.counts = MergeRangeOf(w);
    if (!WaitForTurn(w)) return Outcome::kMergeAgain;
    if (AheadAsTheSinglePass(w)) {
      TakeTurn(w);
      WriteHeld(w.report_held, w.report, *w.shared->report);
      if (w.shared->entries.take != nullptr) {
        WriteHeld(w.log_held, w.log,
                  *static_cast<TextFile*>(w.shared->entries.context));
      }
      w.report.fill = 0;
      w.log.fill = 0;
      if (w.range.paused != nullptr) result.counts = GoOnWithRange(w.range);
    } else {
      SetUpRange(w, i);
      TakeTurn(w);
      result.counts = MergeRangeOf(w);
    }
  } catch (const std::bad_alloc&) {
    // The checks' memory for a node's points, refused: the run's thread
    // merges the range again and meets it there, or, once bytes of the
    // range are out, stops as the single pass.
    return w.in_turn ? Outcome::kOutOfMemory : Outcome::kMergeAgain;
  }
  result.after = {CarryOf(w.old_check), CarryOf(w.new_check)};
  result.old_unended = w.old_list.unended;
  result.new_unended = w.new_list.unended;
  result.old_failure = w.old_list.read_failed ? w.old_list.failure : 0;
  result.new_failure = w.new_list.read_failed ? w.new_list.failure : 0;
  result.old_piece = EndPiece(w.old_count);
  result.new_piece = EndPiece(w.new_count);
  // A read that failed in the turn went past the ranges; a write that
  // failed is the report's.
  const bool ended =
      w.range.went_past || w.shared->report->io->pending_error != 0;
  return ended ? Outcome::kRanToEnd : Outcome::kDone;
}

// What a worker's thread does: takes the next range, merges it in its turn,
// hands its result over, until no range is left, the ranges are cancelled, or a
// range ended the comparison or was refused memory ahead of its turn (the
// run's thread merges it, and the ranges that no thread takes).
void TakeRanges(RangeWorker& w) {
  Shared& shared = *w.shared;
  for (;;) {
    int i;
    {
      std::lock_guard lock(shared.mutex);
      if (shared.cancelled || shared.next >= shared.plan->count) return;
      i = shared.next++;
    }
    shared.changed.notify_one();  // the run's thread may wait for the take
    RangeResult result;
    const Outcome outcome = MergeRangeInTurn(w, i, result);
    const bool go_on = outcome == Outcome::kDone;
    {
      std::lock_guard lock(shared.mutex);
      // Only a range in its turn has a result; the others are merged again.
      if (outcome != Outcome::kMergeAgain) shared.in_turn = std::move(result);
      shared.outcomes[static_cast<size_t>(i)] = outcome;
    }
    shared.changed.notify_one();
    if (!go_on) return;
  }
}

// TakeRanges on a thread of its own, which then says it takes no more.
void RunWorker(RangeWorker& w) {
  TakeRanges(w);
  {
    std::lock_guard lock(w.shared->mutex);
    --w.shared->running;
  }
  w.shared->changed.notify_one();
}

// Takes a list's failure and its unended last line from a range's result.
void TakeListState(TextFile& list, bool unended, int32_t failure) {
  if (unended) list.unended = true;
  if (failure != 0) MarkReadFailed(list, failure);
}

void AddCounts(ChangeCounts& sum, const ChangeCounts& counts) {
  sum.new_count += counts.new_count;
  sum.deleted_count += counts.deleted_count;
  sum.changed_count += counts.changed_count;
}

bool AlwaysGoPast(void*) { return true; }

// Every range not in its turn is dropped, and each thread waited for, on
// every way out.
struct CancelOnExit {
  Shared& shared;
  std::vector<std::unique_ptr<RangeWorker>>& workers;
  ~CancelOnExit() {
    {
      std::lock_guard lock(shared.mutex);
      shared.cancelled = true;
    }
    shared.turns.notify_all();
    for (auto& w : workers) {
      if (w->thread.joinable()) w->thread.join();
    }
  }
};

int64_t SizeOf(const TextFile& file) {
  FileStatus status;
  if (file.files->StatHandle(file.handle, status) != 0) return -1;
  if (status.kind != FileKind::kRegular) return -1;
  return status.size;
}

bool Unread(const TextFile& file) {
  return file.state == FileState::kReading && !file.positional &&
         file.source.fill == nullptr && file.buffer_offset == 0 &&
         file.fill == 0 && file.io->pending_error == 0;
}

// Makes the run's list read by positioned reads of its own handle, from
// byte `begin` up to `end`.
void ReadOwnBetween(TextFile& list, int64_t begin, int64_t end) {
  list.positional = true;
  list.own_handle = true;
  ReadBetween(list, begin, end);
}

// What the run's thread merges a range of the lists with, and what it
// has of the ranges before.
struct RunPass {
  const RangePlan& plan;
  TextFile& old_list;
  TextFile& new_list;
  TextFile& report;
  EditionCheck& old_check;
  EditionCheck& new_check;
  EntrySink entries;
  PieceCounter& old_count;
  PieceCounter& new_count;
  const std::vector<Str30>& not_points;
  Carry carry{};          // the checks after the ranges before
  ChangeCounts counts{};  // of the ranges before
  CountsJoin join{};
};

// Merges range `i` into the report on the run's thread, in its turn from
// its first line, as a range's thread merges it in its turn: true when it
// went on to the lists' ends or a failure ended the comparison.
bool MergeOnRunThread(RunPass& pass, int i) {
  const RangePlan& plan = pass.plan;
  const auto at = static_cast<size_t>(i);
  const bool old_last = plan.old_begin[at + 1] == plan.old_begin.back();
  const bool new_last = i + 1 == plan.count;
  ReadBetween(pass.old_list, plan.old_begin[at],
              old_last ? INT64_MAX : plan.old_begin[at + 1]);
  ReadBetween(pass.new_list, plan.new_begin[at],
              new_last ? INT64_MAX : plan.new_begin[at + 1]);
  const RangeEnd old_end = EndOf(plan.old_begin, plan.old_first, i + 1);
  const RangeEnd new_end = EndOf(plan.new_begin, plan.new_first, i + 1);
  MergeRange range{.old_end = old_last ? nullptr : &old_end,
                   .new_end = new_last ? nullptr : &new_end,
                   .go_past = AlwaysGoPast};
  if (i > 0) {
    PutAt(pass.old_check, pass.carry.old_list);
    PutAt(pass.new_check, pass.carry.new_list);
  }
  StartPieces(pass.old_count, pass.new_count, pass.not_points,
              plan.old_begin[at], plan.new_begin[at]);
  AddCounts(pass.counts,
            MergeListRange(pass.old_list, pass.new_list, pass.report,
                           pass.old_check, pass.new_check, &range, pass.entries,
                           &pass.old_count.counter, &pass.new_count.counter));
  JoinPass(pass.join, pass.old_count, pass.new_count);
  pass.carry = {CarryOf(pass.old_check), CarryOf(pass.new_check)};
  return range.went_past || pass.old_list.io->pending_error != 0;
}

}  // namespace

bool CompareInRanges(TextFile& old_list, TextFile& new_list, TextFile& report,
                     const RangeOptions& options, CompareResult& result) {
  if (!Unread(old_list) || !Unread(new_list) || options.threads < 1) {
    return false;
  }
  const int64_t old_size = SizeOf(old_list);
  const int64_t new_size = SizeOf(new_list);
  if (old_size < 0 || new_size < 0) return false;
  Shared shared;
  shared.report = &report;
  std::string new_notes;  // as CompareLists holds them
  shared.entries = options.entries;
  shared.not_points = options.not_points;
  RangePlan plan;
  EditionCheck old_check;
  EditionCheck new_check;
  std::vector<std::unique_ptr<RangeWorker>> workers;
  // The counters of the run's own passes: the first range's, and the
  // merge again's.
  std::unique_ptr<PieceCounter> old_count, new_count;
  try {
    old_count = std::make_unique<PieceCounter>();
    new_count = std::make_unique<PieceCounter>();
    if (!PlanRanges(old_list, old_size, new_list, new_size, options.range_bytes,
                    options.max_ranges, plan)) {
      return false;
    }
    shared.plan = &plan;
    shared.outcomes.assign(static_cast<size_t>(plan.count), Outcome::kRunning);
    const int threads =
        options.threads < plan.count - 1 ? options.threads : plan.count - 1;
    for (int t = 0; t < threads; ++t) {
      auto w = std::make_unique<RangeWorker>(*old_list.io->files);
      w->shared = &shared;
      if (!ReadAgainOnOwnHandle(old_list, w->old_list) ||
          !ReadAgainOnOwnHandle(new_list, w->new_list)) {
        return false;
      }
      MakeRoom(w->report_held, options.held_bytes);
      if (options.entries.take != nullptr) {
        MakeRoom(w->log_held, options.held_bytes);
      }
      workers.push_back(std::move(w));
    }
    StartEditionCheck(old_check, *old_list.files, NoteName(old_list));
    StartEditionCheck(new_check, *new_list.files, NoteName(new_list));
    HoldNotes(new_check, new_notes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  CancelOnExit cancel_on_exit{shared, workers};
  // A thread that cannot be started leaves its ranges to the others, or to
  // the run's thread.
  for (auto& w : workers) {
    RangeWorker* worker = w.get();
    {
      std::lock_guard lock(shared.mutex);
      ++shared.running;
    }
    if (!StartWorker(w->thread,
                     [worker](std::stop_token) { RunWorker(*worker); })) {
      std::lock_guard lock(shared.mutex);
      --shared.running;
    }
  }

  // The first range, on the run's thread, into the report.
  ReadOwnBetween(old_list, 0, 0);
  ReadOwnBetween(new_list, 0, 0);
  RunPass pass{.plan = plan,
               .old_list = old_list,
               .new_list = new_list,
               .report = report,
               .old_check = old_check,
               .new_check = new_check,
               .entries = options.entries,
               .old_count = *old_count,
               .new_count = *new_count,
               .not_points = NotPointNames(shared)};
  bool ended = MergeOnRunThread(pass, 0);

  // The later ranges in turn; one that could not take its turn, or that no
  // thread is left to take, is merged here.
  for (int i = 1; i < plan.count && !ended; ++i) {
    std::unique_lock lock(shared.mutex);
    shared.changed.wait(lock,
                        [&] { return shared.next > i || shared.running == 0; });
    if (shared.next <= i) {
      shared.next = i + 1;
      lock.unlock();
      ended = MergeOnRunThread(pass, i);
      continue;
    }
    const Outcome& outcome = shared.outcomes[static_cast<size_t>(i)];
    RangeResult& done = shared.in_turn;
    shared.carry = pass.carry;
    shared.turn = i;
    shared.turns.notify_all();
    shared.changed.wait(lock, [&] { return outcome != Outcome::kRunning; });
    switch (outcome) {
      case Outcome::kMergeAgain:
        lock.unlock();
        ended = MergeOnRunThread(pass, i);
        continue;
      case Outcome::kOutOfMemory:
        throw std::bad_alloc();
      default:
        break;
    }
    AddCounts(pass.counts, done.counts);
    JoinPiece(pass.join.old_list, std::move(done.old_piece));
    JoinPiece(pass.join.new_list, std::move(done.new_piece));
    pass.carry = done.after;
    TakeListState(old_list, done.old_unended, done.old_failure);
    TakeListState(new_list, done.new_unended, done.new_failure);
    ended = outcome == Outcome::kRanToEnd;
  }
  const Carry& carry = pass.carry;
  PutAt(old_check, carry.old_list);
  PutAt(new_check, carry.new_list);
  FinishEditionCheck(old_check);
  FinishEditionCheck(new_check);
  WriteHeldNotes(*new_list.files, new_notes);
  result = CompareResult{};
  result.counts = pass.counts;
  result.old_problems = carry.old_list.counts;
  result.new_problems = carry.new_list.counts;
  result.old_counts = EndPieces(pass.join.old_list);
  result.new_counts = EndPieces(pass.join.new_list);
  return true;
}

}  // namespace quill
