#include "compare/range_split.h"

#include <atomic>
#include <barrier>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/worker.h"
#include "pointlist/boss_line.h"
#include "pointlist/line_kind.h"

namespace quill {
namespace {

// Bytes read at a time while looking for a Boss line.
constexpr int64_t kScanPiece = 4096;

// Reads `n` bytes at `offset` in full; false on a failure or a short read.
bool ReadFully(const TextFile& list, char* bytes, int64_t n, int64_t offset) {
  while (n > 0) {
    const int64_t got =
        list.files->ReadAt(list.handle, bytes, static_cast<size_t>(n), offset);
    if (got <= 0) return false;
    bytes += got;
    offset += got;
    n -= got;
  }
  return true;
}

bool IsLineEnd(char byte) { return byte == '\r' || byte == '\n'; }

// The Boss line at `at`, as the line reader takes it: up to its line end or
// a byte 26, at most 255 bytes, and whether it had more; false on a failed
// read.
bool TakeBossLine(const TextFile& list, int64_t size, int64_t at, Str255& line,
                  bool& cut) {
  char bytes[256];
  const int64_t n = size - at < 256 ? size - at : 256;
  if (!ReadFully(list, bytes, n, at)) return false;
  int64_t len = 0;
  // A byte 26 ends the line as it ends the list; the range that holds it
  // meets it.
  while (len < n && len < 255 && !IsLineEnd(bytes[len]) &&
         bytes[len] != kEndOfFileByte) {
    ++len;
  }
  cut = len == 255 && n > 255 && !IsLineEnd(bytes[255]) &&
        bytes[255] != kEndOfFileByte;
  Assign(line, std::string_view(bytes, static_cast<size_t>(len)));
  return true;
}

}  // namespace

int64_t NextBossLine(const TextFile& list, int64_t size, int64_t from,
                     Str255& line, bool& cut) {
  char bytes[kScanPiece];
  // The byte before `from` tells whether `from` begins a line.
  int64_t at = from > 0 ? from - 1 : 0;
  bool line_start = from == 0;
  while (at < size) {
    const int64_t n = size - at < kScanPiece ? size - at : kScanPiece;
    if (!ReadFully(list, bytes, n, at)) return -1;
    int64_t i = at < from ? from - at : 0;
    if (at < from) line_start = IsLineEnd(bytes[0]);
    for (; i < n; ++i) {
      const char byte = bytes[i];
      if (line_start && byte == kBossByte) {
        return TakeBossLine(list, size, at + i, line, cut) ? at + i : -1;
      }
      line_start = IsLineEnd(byte);
    }
    at += n;
  }
  return size;
}

namespace {

// Threads that search for the cuts at most, the caller's one of them.
constexpr int kMaxPlanThreads = 16;

// A Boss line found, and a stretch of the list before it that holds no
// other: NextBossLine from any byte from `from` to `at` gives `at`, with
// `line` and `cut`. `at` is the list's size where no Boss line follows, -1
// after a failed read.
struct KnownBoss {
  int64_t from = 0;
  int64_t at = -1;
  Str255 line;
  bool cut = false;
};

// NextBossLine, answered without a read where `known` (if any) holds.
int64_t ProbeBoss(const TextFile& list, int64_t size, int64_t from,
                  const KnownBoss* known, Str255& line, bool& cut) {
  if (known != nullptr && known->at >= 0 && from >= known->from &&
      from <= known->at) {
    line = known->line;
    cut = known->cut;
    return known->at;
  }
  return NextBossLine(list, size, from, line, cut);
}

// The old list's first Boss line not smaller than `line` (by CompareNodes),
// from `low` on:
// the least offset from which the next Boss line is not smaller, found by
// halving (for a sorted list; any other list gets some Boss line, which the
// merge then proves or not). -1 on a failed read. `known`, if given, spares
// the reads it answers; the halving and its outcome stay the same.
int64_t LowerBound(const TextFile& list, int64_t size, int64_t low,
                   std::string_view line, Str255& found, bool& cut,
                   const KnownBoss* known = nullptr) {
  int64_t high = size;
  while (low < high) {
    const int64_t mid = low + (high - low) / 2;
    const int64_t next = ProbeBoss(list, size, mid, known, found, cut);
    if (next < 0) return -1;
    if (next >= size || CompareNodes(found.view(), line) >= 0) {
      high = mid;
    } else {
      low = next + 1;
    }
  }
  return ProbeBoss(list, size, low, known, found, cut);
}

// Where LowerBound from the list's start lands if the list is sorted,
// found with fewer reads: halving down to a piece of one read, then Boss
// line by Boss line, so that `known` also holds the stretch before the
// line found in which no other Boss line begins.
void GuessLowerBound(const TextFile& list, int64_t size, std::string_view line,
                     KnownBoss& known) {
  int64_t from = 0;
  int64_t high = size;
  while (true) {
    if (high - from <= kScanPiece) {
      known.from = from;
      known.at = NextBossLine(list, size, from, known.line, known.cut);
      if (known.at < 0 || known.at >= size ||
          CompareNodes(known.line.view(), line) >= 0) {
        return;
      }
      from = known.at + 1;
      continue;
    }
    const int64_t mid = from + (high - from) / 2;
    Str255 found;
    bool cut = false;
    const int64_t next = NextBossLine(list, size, mid, found, cut);
    if (next < 0) {
      known.at = -1;
      return;
    }
    if (next >= size || CompareNodes(found.view(), line) >= 0) {
      high = mid;
    } else {
      from = next + 1;
    }
  }
}

// How many ranges the new list is cut into, at most.
int64_t RangesOf(int64_t new_size, int64_t range_bytes, int max_ranges) {
  if (range_bytes < 1) range_bytes = 1;
  int64_t ranges = new_size / range_bytes;
  if (ranges > max_ranges) ranges = max_ranges;
  return ranges < 1 ? 1 : ranges;
}

// The byte of the new list from which the Boss line of cut `i` is sought.
int64_t TargetOf(int64_t new_size, int64_t ranges, int64_t i) {
  return new_size / ranges * i;
}

// Makes `plan` one range with room for `ranges`.
void StartPlan(RangePlan& plan, int64_t ranges) {
  plan.count = 1;
  plan.old_begin.assign(1, 0);
  plan.new_begin.assign(1, 0);
  plan.old_first.assign(1, std::string());
  plan.new_first.assign(1, std::string());
  plan.old_cut.assign(1, 0);
  plan.new_cut.assign(1, 0);
  plan.old_begin.reserve(static_cast<size_t>(ranges) + 1);
  plan.new_begin.reserve(static_cast<size_t>(ranges) + 1);
  plan.old_first.reserve(static_cast<size_t>(ranges) + 1);
  plan.new_first.reserve(static_cast<size_t>(ranges) + 1);
}

// Adds the cut at the new list's Boss line `line` at `at` and the old
// list's at `old_at` (its size where the old list has none).
void AddCut(RangePlan& plan, int64_t at, const Str255& line, bool cut,
            int64_t old_at, int64_t old_size, const Str255& old_line,
            bool old_cut) {
  plan.new_begin.push_back(at);
  plan.new_first.emplace_back(line.view());
  plan.old_begin.push_back(old_at);
  plan.old_first.emplace_back(old_at < old_size ? old_line.view()
                                                : std::string_view());
  plan.new_cut.push_back(cut ? 1 : 0);
  plan.old_cut.push_back(old_at < old_size && old_cut ? 1 : 0);
}

// Closes `plan` with the lists' ends; whether it has more than one range.
bool EndPlan(RangePlan& plan, int64_t old_size, int64_t new_size) {
  plan.count = static_cast<int>(plan.new_begin.size());
  plan.old_begin.push_back(old_size);
  plan.new_begin.push_back(new_size);
  plan.old_first.emplace_back();
  plan.new_first.emplace_back();
  plan.old_cut.push_back(0);
  plan.new_cut.push_back(0);
  return plan.count > 1;
}

struct StepOver;

// The searches of a plan on several threads, in three steps that each
// thread takes part in, the tasks of a step handed out by one counter:
// the new list's Boss line at each target; the old list's cut of each of
// those guessed as if the list were sorted, all at once; and each old cut
// searched for as the plain twin does, from the guess of the cut before
// (which, where the guesses hold, is that cut), the guess of its own
// sparing the last reads of its halving.
struct PlanWork {
  const TextFile* old_list = nullptr;
  int64_t old_size = 0;
  const TextFile* new_list = nullptr;
  int64_t new_size = 0;
  int64_t ranges = 1;
  std::vector<KnownBoss> new_at;  // by target, 1 to ranges - 1
  std::vector<int> kept;          // the targets that make cuts, in turn
  int kept_count = 0;
  bool new_failed = false;        // a read failed where a cut is sought
  std::vector<KnownBoss> guess;   // by kept cut
  std::vector<KnownBoss> search;  // by kept cut
  std::barrier<StepOver>* steps = nullptr;
  std::atomic<int> next_task{0};
  int step = 0;  // the step under way; changed only between steps
};

// The targets that make cuts as the plain twin takes them: past the cut
// before, up to the first beyond the new list's last Boss line.
void KeepTargets(PlanWork& w) {
  int64_t last = 0;
  for (int64_t i = 1; i < w.ranges; ++i) {
    if (TargetOf(w.new_size, w.ranges, i) <= last) continue;
    const KnownBoss& at = w.new_at[static_cast<size_t>(i)];
    if (at.at < 0) {
      w.new_failed = true;
      return;
    }
    if (at.at >= w.new_size) return;
    w.kept[static_cast<size_t>(w.kept_count++)] = static_cast<int>(i);
    last = at.at;
  }
}

// What one thread ends each step with: the last one sees the step over,
// and sets up the next.
struct StepOver {
  PlanWork* w;
  void operator()() noexcept {
    if (w->step == 0) KeepTargets(*w);
    ++w->step;
    w->next_task.store(0, std::memory_order_relaxed);
  }
};

// Task `t` of step `step`.
void DoTask(PlanWork& w, int step, int t) {
  const auto k = static_cast<size_t>(t);
  if (step == 0) {
    KnownBoss& at = w.new_at[k + 1];
    at.at =
        NextBossLine(*w.new_list, w.new_size,
                     TargetOf(w.new_size, w.ranges, t + 1), at.line, at.cut);
    return;
  }
  const KnownBoss& cut = w.new_at[static_cast<size_t>(w.kept[k])];
  if (step == 1) {
    GuessLowerBound(*w.old_list, w.old_size, cut.line.view(), w.guess[k]);
    return;
  }
  KnownBoss& found = w.search[k];
  const int64_t low = k == 0 ? 0 : w.guess[k - 1].at;
  found.at = low < 0 ? -1
                     : LowerBound(*w.old_list, w.old_size, low, cut.line.view(),
                                  found.line, found.cut, &w.guess[k]);
}

// The tasks of step `step`.
int TasksOf(const PlanWork& w, int step) {
  return step == 0 ? static_cast<int>(w.ranges - 1) : w.kept_count;
}

// One thread's part in the three steps.
void TakePart(PlanWork& w) {
  for (int step = 0; step < 3; ++step) {
    const int tasks = TasksOf(w, step);
    for (int t = w.next_task.fetch_add(1, std::memory_order_relaxed); t < tasks;
         t = w.next_task.fetch_add(1, std::memory_order_relaxed)) {
      DoTask(w, step, t);
    }
    w.steps->arrive_and_wait();
  }
}

}  // namespace

bool PlanRangesSerially(const TextFile& old_list, int64_t old_size,
                        const TextFile& new_list, int64_t new_size,
                        int64_t range_bytes, int max_ranges, RangePlan& plan) {
  const int64_t ranges = RangesOf(new_size, range_bytes, max_ranges);
  StartPlan(plan, ranges);
  for (int64_t i = 1; i < ranges; ++i) {
    const int64_t target = TargetOf(new_size, ranges, i);
    if (target <= plan.new_begin.back()) continue;
    Str255 line;
    bool cut = false;
    const int64_t at = NextBossLine(new_list, new_size, target, line, cut);
    if (at < 0) return false;
    if (at >= new_size) break;
    Str255 old_line;
    bool old_cut = false;
    const int64_t old_at = LowerBound(old_list, old_size, plan.old_begin.back(),
                                      line.view(), old_line, old_cut);
    if (old_at < 0) return false;
    AddCut(plan, at, line, cut, old_at, old_size, old_line, old_cut);
  }
  return EndPlan(plan, old_size, new_size);
}

bool PlanRanges(const TextFile& old_list, int64_t old_size,
                const TextFile& new_list, int64_t new_size, int64_t range_bytes,
                int max_ranges, RangePlan& plan, int threads) {
  const int64_t ranges = RangesOf(new_size, range_bytes, max_ranges);
  // Two threads at least, even on one processor: the reads of a plan are
  // then the same on every machine.
  if (threads < 1) threads = UsableCores() > 2 ? UsableCores() : 2;
  if (threads > kMaxPlanThreads) threads = kMaxPlanThreads;
  if (threads > ranges - 1) threads = static_cast<int>(ranges - 1);
  if (threads < 2) {
    return PlanRangesSerially(old_list, old_size, new_list, new_size,
                              range_bytes, max_ranges, plan);
  }
  PlanWork w;
  w.old_list = &old_list;
  w.old_size = old_size;
  w.new_list = &new_list;
  w.new_size = new_size;
  w.ranges = ranges;
  w.new_at.resize(static_cast<size_t>(ranges));
  w.kept.resize(static_cast<size_t>(ranges));
  w.guess.resize(static_cast<size_t>(ranges));
  w.search.resize(static_cast<size_t>(ranges));
  StartPlan(plan, ranges);
  std::barrier<StepOver> steps(threads, StepOver{&w});
  w.steps = &steps;
  std::vector<std::jthread> helpers(static_cast<size_t>(threads - 1));
  int started = 0;
  for (std::jthread& helper : helpers) {
    PlanWork* work = &w;
    if (StartWorker(helper, [work](std::stop_token) { TakePart(*work); })) {
      ++started;
    } else {
      steps.arrive_and_drop();
    }
  }
  if (started == 0) {
    return PlanRangesSerially(old_list, old_size, new_list, new_size,
                              range_bytes, max_ranges, plan);
  }
  TakePart(w);
  for (std::jthread& helper : helpers) {
    if (helper.joinable()) helper.join();
  }
  if (w.new_failed) {
    return PlanRangesSerially(old_list, old_size, new_list, new_size,
                              range_bytes, max_ranges, plan);
  }
  // The cuts in turn: the old list's from its search while the guesses
  // hold, by the plain search once one did not (a list out of order).
  bool guesses_hold = true;
  for (int k = 0; k < w.kept_count; ++k) {
    const auto at = static_cast<size_t>(k);
    const KnownBoss& cut = w.new_at[static_cast<size_t>(w.kept[at])];
    int64_t old_at = -1;
    Str255 old_line;
    bool old_cut = false;
    if (guesses_hold) {
      const KnownBoss& found = w.search[at];
      old_at = found.at;
      old_line = found.line;
      old_cut = found.cut;
      guesses_hold = found.at == w.guess[at].at;
    } else {
      old_at = LowerBound(old_list, old_size, plan.old_begin.back(),
                          cut.line.view(), old_line, old_cut);
    }
    // A failed read: the plain twin meets it as it comes.
    if (old_at < 0) {
      return PlanRangesSerially(old_list, old_size, new_list, new_size,
                                range_bytes, max_ranges, plan);
    }
    AddCut(plan, cut.at, cut.line, cut.cut, old_at, old_size, old_line,
           old_cut);
  }
  return EndPlan(plan, old_size, new_size);
}

}  // namespace quill
