#include "compare/ranged_compare.h"

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "compare/edition_check.h"
#include "compare/range_split.h"
#include "platform/worker.h"

namespace quill {
namespace {

// What a list's check stands at before a range: as the single pass's check
// stands at the range's first line.
struct ListCarry {
  int32_t lines = 0;  // the lines before
  Str255 boss_line;   // the Boss line checked last
  int32_t boss_line_number = 0;
  ProblemCounts counts;
};

struct Carry {
  ListCarry old_list;
  ListCarry new_list;
};

// The carry after the lines `check` has checked.
ListCarry CarryOf(const EditionCheck& check) {
  ListCarry carry;
  carry.lines = check.line_base + check.line_number;
  carry.boss_line = check.boss_line;
  carry.boss_line_number =
      check.boss_line_number > 0 ? check.line_base + check.boss_line_number : 0;
  carry.counts = check.counts;
  return carry;
}

// Makes `check` go on from `carry`, as if it had checked the lines before:
// a check that has checked no line takes the carry's whole state, one that
// has (from the range's first Boss line) counts its lines after the
// carry's and its problems on from the carry's, and shows them from now on.
void TakeCarry(EditionCheck& check, const ListCarry& carry) {
  if (check.line_number == 0) {
    check.line_number = carry.lines;
    check.line_base = 0;
    check.boss_line = carry.boss_line;
    check.boss_line_number = carry.boss_line_number;
  } else {
    check.line_base = carry.lines;
  }
  check.counts = carry.counts;
  check.silent = false;
}

bool NoProblem(const EditionCheck& check) {
  for (int32_t n : check.counts.of) {
    if (n != 0) return false;
  }
  return true;
}

// Whether the range's first Boss line `first`, already checked as the
// range's first, follows the carry's last one in order, as the single
// pass's check wants it.
bool FollowsInOrder(const EditionCheck& check, const Str255& first,
                    const ListCarry& carry) {
  if (check.line_number == 0 || carry.boss_line_number == 0) return true;
  return Compare(first.view(), carry.boss_line.view()) > 0;
}

enum class Outcome : uint8_t {
  kRunning,
  kDone,        // ended where its ranges do, as the single pass
  kRanToEnd,    // merged on to the lists' ends, or ended the comparison
  kMergeAgain,  // could not take its turn: merged again by the run's thread
  kOutOfMemory  // memory refused in its turn
};

// What the run's thread and the ranges' threads share, under `mutex`.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  int turn = 0;            // the range whose turn it is
  bool cancelled = false;  // every range not yet in its turn is dropped
  Carry carry;             // the checks before range `turn`
  TextFile* report = nullptr;
};

// One range merged on a thread of its own.
struct RangeJob {
  explicit RangeJob(FileSystem& files)
      : io(files), old_list(io), new_list(io), report(io) {}
  Shared* shared = nullptr;
  int index = 0;
  IoContext io;
  TextFile old_list;
  TextFile new_list;
  TextFile report;  // its buffer holds the range's bytes until its turn
  EditionCheck old_check;
  EditionCheck new_check;
  const Str255* old_first = nullptr;  // the range's first Boss lines
  const Str255* new_first = nullptr;
  RangeEnd old_end;
  RangeEnd new_end;
  MergeRange range;
  bool in_turn = false;  // took its turn: its bytes go to the report
  bool refused = false;  // its turn was refused or the ranges cancelled
  // Set by its thread, read under the mutex.
  Outcome outcome = Outcome::kRunning;
  ChangeCounts counts;
  Carry after;
  std::jthread thread;
};

// Waits for the range's turn; then takes it when its lines so far show
// what the single pass had shown: true, with the checks carried on. False
// when the ranges are cancelled or it cannot take its turn.
bool TakeTurn(RangeJob& job) {
  if (job.in_turn) return true;
  if (job.refused) return false;
  Shared& shared = *job.shared;
  std::unique_lock lock(shared.mutex);
  shared.changed.wait(
      lock, [&] { return shared.cancelled || shared.turn == job.index; });
  const Carry& carry = shared.carry;
  if (shared.cancelled || job.io.pending_error != 0 ||
      !NoProblem(job.old_check) || !NoProblem(job.new_check) ||
      !FollowsInOrder(job.old_check, *job.old_first, carry.old_list) ||
      !FollowsInOrder(job.new_check, *job.new_first, carry.new_list)) {
    job.refused = true;
    return false;
  }
  TakeCarry(job.old_check, carry.old_list);
  TakeCarry(job.new_check, carry.new_list);
  // From now on each write goes through at once, so that a report that
  // fails stops the merge where it stops the single pass.
  job.report.pass_on = true;
  job.in_turn = true;
  return true;
}

// The ByteSink of a range's report: in its turn, the report's.
int64_t DrainRange(void* context, const char* bytes, size_t n) {
  RangeJob& job = *static_cast<RangeJob*>(context);
  if (!TakeTurn(job)) return -ECANCELED;
  TextFile& report = *job.shared->report;
  WriteText(report, std::string_view(bytes, n));
  if (report.io->pending_error != 0) return -EIO;
  return static_cast<int64_t>(n);
}

// The go_past of a range: only in its turn.
bool GoPastRange(void* context) {
  return TakeTurn(*static_cast<RangeJob*>(context));
}

// The range's thread: merges, waits for its turn, writes the rest of its
// bytes through and hands its outcome to the run's thread.
void RunRange(RangeJob& job) {
  Outcome outcome = Outcome::kMergeAgain;
  try {
    job.counts = MergeListRange(job.old_list, job.new_list, job.report,
                                job.old_check, job.new_check, &job.range);
  } catch (const std::bad_alloc&) {
    // The checks' memory for a node's points, refused: the run's thread
    // merges the range again and meets it there, or, once bytes of the
    // range are out, stops as the single pass.
    job.range.stopped = true;
    if (job.in_turn) outcome = Outcome::kOutOfMemory;
  }
  if (!job.range.stopped && TakeTurn(job)) {
    if (job.old_list.read_failed || job.new_list.read_failed) {
      // The bytes before the failure, as the single pass had put them.
      WriteText(*job.shared->report,
                std::string_view(job.report.buffer,
                                 static_cast<size_t>(job.report.fill)));
    } else if (job.io.pending_error == 0) {
      FlushTextFile(job.report);
    }
    outcome = job.range.went_past || job.io.pending_error != 0
                  ? Outcome::kRanToEnd
                  : Outcome::kDone;
  }
  Shared& shared = *job.shared;
  std::lock_guard lock(shared.mutex);
  job.after.old_list = CarryOf(job.old_check);
  job.after.new_list = CarryOf(job.new_check);
  job.outcome = outcome;
  shared.changed.notify_all();
}

// Takes a list's failure and its unended last line from a range's reader.
void TakeListState(TextFile& list, const TextFile& range_list) {
  if (range_list.unended) list.unended = true;
  if (range_list.read_failed) MarkReadFailed(list, range_list.failure);
}

void AddCounts(ChangeCounts& sum, const ChangeCounts& counts) {
  sum.new_count += counts.new_count;
  sum.deleted_count += counts.deleted_count;
  sum.changed_count += counts.changed_count;
}

// A check of the run's thread put where `carry` says, to merge on from a
// range's first line.
void PutAt(EditionCheck& check, const ListCarry& carry) {
  check.line_base = 0;
  check.line_number = carry.lines;
  check.boss_line = carry.boss_line;
  check.boss_line_number = carry.boss_line_number;
  check.counts = carry.counts;
  check.point_seen = false;
}

// Sets up range `i` of `plan` on a thread of its own; false when it cannot
// be, and the run's thread merges it.
bool StartRange(RangeJob& job, TextFile& old_list, TextFile& new_list,
                const RangePlan& plan, int i) {
  if (!ReadAgainOnOwnHandle(old_list, job.old_list) ||
      !ReadAgainOnOwnHandle(new_list, job.new_list)) {
    return false;
  }
  const bool old_last = plan.old_begin[i + 1] == plan.old_begin[plan.count];
  const bool new_last = i + 1 == plan.count;
  ReadBetween(job.old_list, plan.old_begin[i],
              old_last ? INT64_MAX : plan.old_begin[i + 1]);
  ReadBetween(job.new_list, plan.new_begin[i],
              new_last ? INT64_MAX : plan.new_begin[i + 1]);
  job.old_end = {plan.old_begin[i + 1], plan.old_first[i + 1].view()};
  job.new_end = {plan.new_begin[i + 1], plan.new_first[i + 1].view()};
  job.old_first = &plan.old_first[i];
  job.new_first = &plan.new_first[i];
  job.range.old_end = old_last ? nullptr : &job.old_end;
  job.range.new_end = new_last ? nullptr : &job.new_end;
  job.range.go_past = GoPastRange;
  job.range.context = &job;
  OpenForWritingTo(job.report, {DrainRange, &job}, "");
  job.old_check.silent = true;
  job.new_check.silent = true;
  return StartWorker(job.thread, [&job](std::stop_token) { RunRange(job); });
}

bool AlwaysGoPast(void*) { return true; }

// Every range not in its turn is dropped, and each thread waited for, on
// every way out.
struct CancelOnExit {
  Shared& shared;
  std::vector<std::unique_ptr<RangeJob>>& jobs;
  ~CancelOnExit() {
    {
      std::lock_guard lock(shared.mutex);
      shared.cancelled = true;
    }
    shared.changed.notify_all();
    for (auto& job : jobs) {
      if (job && job->thread.joinable()) job->thread.join();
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

}  // namespace

bool CompareInRanges(TextFile& old_list, TextFile& new_list, TextFile& report,
                     const RangeOptions& options, CompareResult& result) {
  if (!Unread(old_list) || !Unread(new_list)) return false;
  const int64_t old_size = SizeOf(old_list);
  const int64_t new_size = SizeOf(new_list);
  if (old_size < 0 || new_size < 0) return false;
  auto plan = std::unique_ptr<RangePlan>(new (std::nothrow) RangePlan);
  if (!plan || !PlanRanges(old_list, old_size, new_list, new_size,
                           options.ranges, options.min_bytes, *plan)) {
    return false;
  }
  Shared shared;
  shared.report = &report;
  EditionCheck old_check;
  EditionCheck new_check;
  std::vector<std::unique_ptr<RangeJob>> jobs;
  try {
    jobs.resize(static_cast<size_t>(plan->count));
    for (int i = 1; i < plan->count; ++i) {
      jobs[i] = std::make_unique<RangeJob>(*old_list.io->files);
      jobs[i]->shared = &shared;
      jobs[i]->index = i;
      StartEditionCheck(jobs[i]->old_check, *old_list.files,
                        old_list.name.view());
      StartEditionCheck(jobs[i]->new_check, *new_list.files,
                        new_list.name.view());
    }
    StartEditionCheck(old_check, *old_list.files, old_list.name.view());
    StartEditionCheck(new_check, *new_list.files, new_list.name.view());
  } catch (const std::bad_alloc&) {
    return false;
  }
  CancelOnExit cancel_on_exit{shared, jobs};
  if (options.merged_ahead != nullptr) *options.merged_ahead = 0;
  for (int i = 1; i < plan->count; ++i) {
    if (!StartRange(*jobs[i], old_list, new_list, *plan, i)) {
      jobs[i]->outcome = Outcome::kMergeAgain;
    }
  }

  // The first range, on the run's thread, into the report.
  const bool old_whole = plan->old_begin[1] == old_size;
  ReadOwnBetween(old_list, 0, old_whole ? INT64_MAX : plan->old_begin[1]);
  ReadOwnBetween(new_list, 0, plan->new_begin[1]);
  const RangeEnd old_end{plan->old_begin[1], plan->old_first[1].view()};
  const RangeEnd new_end{plan->new_begin[1], plan->new_first[1].view()};
  MergeRange first{.old_end = old_whole ? nullptr : &old_end,
                   .new_end = &new_end,
                   .go_past = AlwaysGoPast};
  ChangeCounts counts =
      MergeListRange(old_list, new_list, report, old_check, new_check, &first);
  Carry carry{CarryOf(old_check), CarryOf(new_check)};
  bool ended = first.went_past || old_list.io->pending_error != 0;

  // The later ranges in turn.
  int again = 0;  // the range the run's thread merges again from, if any
  for (int i = 1; i < plan->count && !ended; ++i) {
    RangeJob& job = *jobs[i];
    std::unique_lock lock(shared.mutex);
    shared.carry = carry;
    shared.turn = i;
    shared.changed.notify_all();
    shared.changed.wait(lock, [&] { return job.outcome != Outcome::kRunning; });
    if (job.outcome == Outcome::kMergeAgain) {
      again = i;
      break;
    }
    if (job.outcome == Outcome::kOutOfMemory) throw std::bad_alloc();
    AddCounts(counts, job.counts);
    if (options.merged_ahead != nullptr) ++*options.merged_ahead;
    carry = job.after;
    TakeListState(old_list, job.old_list);
    TakeListState(new_list, job.new_list);
    ended = job.outcome == Outcome::kRanToEnd;
  }
  if (again > 0) {
    {
      std::lock_guard lock(shared.mutex);
      shared.cancelled = true;
    }
    shared.changed.notify_all();
    ReadBetween(old_list, plan->old_begin[again], INT64_MAX);
    ReadBetween(new_list, plan->new_begin[again], INT64_MAX);
    PutAt(old_check, carry.old_list);
    PutAt(new_check, carry.new_list);
    AddCounts(counts, MergeListRange(old_list, new_list, report, old_check,
                                     new_check, nullptr));
    carry = {CarryOf(old_check), CarryOf(new_check)};
  }
  old_check.counts = carry.old_list.counts;
  new_check.counts = carry.new_list.counts;
  FinishEditionCheck(old_check);
  FinishEditionCheck(new_check);
  result = CompareResult{};
  result.counts = counts;
  result.old_problems = carry.old_list.counts;
  result.new_problems = carry.new_list.counts;
  return true;
}

}  // namespace quill
