#include "compare/range_split.h"

#include <atomic>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/worker.h"
#include "pointlist/boss_line.h"
#include "pointlist/line_kind.h"

namespace quill {
namespace {

// Bytes read at a time while looking for a Boss line.
constexpr int kScanPiece = 4096;

}  // namespace

bool OpenBossReader(const TextFile& list, BossReader& boss) {
  if (!ReadAgainFromStart(list, boss.reader)) return false;
  boss.reader.read_size = kScanPiece;
  return true;
}

int64_t NextBossLine(BossReader& boss, int64_t size, int64_t from, Str255& line,
                     bool& cut) {
  TextFile& reader = boss.reader;
  // A failure of an earlier look is not this one's.
  boss.io.pending_error = 0;
  reader.read_failed = false;
  reader.failure = 0;
  // From the byte before `from`: the line it ends, or lies in, begins
  // before `from` and is passed over.
  int64_t start = from > 0 ? from - 1 : 0;
  bool inside_line = from > 0;
  for (;;) {
    ReadBetween(reader, start, size);
    std::string_view text;
    if (inside_line) TakeLine(reader, text);
    while (!AtEndOfFile(reader)) {
      const int64_t at = NextByteOffset(reader);
      TakeLine(reader, text);
      if (IsBossLine(text)) {
        Assign(line, text);
        cut = reader.line_cut;
        return boss.io.pending_error != 0 ? -1 : at;
      }
    }
    if (boss.io.pending_error != 0) return -1;
    // A byte 26 ends the reader, not the search: the answer for a byte
    // depends on the bytes from it to its Boss line alone, so that every
    // search of a list agrees. The bytes after the 26 stand inside its line.
    const int64_t stop = NextByteOffset(reader);
    if (stop >= size) return size;
    start = stop + 1;
    inside_line = true;
  }
}

namespace {

// Threads that search for the cuts at most, the caller's one of them: on
// fifteen processors more were no faster.
constexpr int kMaxPlanThreads = 8;

// The most cuts a plan left to choose searches for in turn.
constexpr int64_t kMinThreadedCuts = 16;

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

// NextBossLine from `from` into `found`, answered without a read where
// `known` (if any) holds. A look finds no Boss line at or past `bound`: it
// gives `bound` where none comes before it, as what follows is known.
void ProbeBoss(BossReader& list, int64_t size, int64_t from,
               const KnownBoss* known, KnownBoss& found, int64_t bound) {
  if (known != nullptr && known->at >= 0 && from >= known->from &&
      from <= known->at) {
    found = *known;
  } else {
    found.at = NextBossLine(list, bound, from, found.line, found.cut);
    // A line that begins near the bound was read no further than it.
    if (found.at >= 0 && found.at < bound && bound < size &&
        found.at + Str255::kCapacity >= bound) {
      found.at = NextBossLine(list, size, found.at, found.line, found.cut);
    }
  }
  found.from = from;
}

// The old list's first Boss line not smaller than `line` (by CompareNodes),
// from `low` on, into `found`:
// the least offset from which the next Boss line is not smaller, found by
// halving (for a sorted list; any other list gets some Boss line, which the
// merge then proves or not). `known`, if given, spares the reads it
// answers; the halving and its outcome stay the same. A look from below
// `high` stops there, as the first Boss line from `high` on is known. With
// `walk`, the halving stops at that many bytes left and goes on Boss line
// by Boss line: fewer reads, the same line in a sorted list.
void LowerBound(BossReader& list, int64_t size, int64_t low,
                std::string_view line, KnownBoss& found,
                const KnownBoss* known = nullptr, int64_t walk = 0) {
  int64_t high = size;
  KnownBoss at_high;  // the first Boss line at or after `high`
  at_high.from = size;
  at_high.at = size;
  while (high - low > walk) {
    const int64_t mid = low + (high - low) / 2;
    ProbeBoss(list, size, mid, known, found, high);
    if (found.at < 0) return;
    if (found.at >= high) {
      high = mid;  // the first Boss line from `mid` on is at_high's
      at_high.from = mid;
    } else if (CompareNodes(found.line.view(), line) >= 0) {
      high = mid;
      at_high = found;
    } else {
      low = found.at + 1;
    }
  }
  if (walk == 0) {
    found = at_high;
    found.from = high;
    return;
  }
  while (true) {
    ProbeBoss(list, size, low, known, found, size);
    if (found.at < 0 || found.at >= size ||
        CompareNodes(found.line.view(), line) >= 0) {
      return;
    }
    low = found.at + 1;
  }
}

// Opens a reader of each list for the plan's looks on the caller's thread;
// false when either list is no regular file.
bool OpenBossReaders(const TextFile& old_list, BossReader& old_boss,
                     const TextFile& new_list, BossReader& new_boss) {
  return OpenBossReader(old_list, old_boss) &&
         OpenBossReader(new_list, new_boss);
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
  plan.old_begin.reserve(static_cast<size_t>(ranges) + 1);
  plan.new_begin.reserve(static_cast<size_t>(ranges) + 1);
  plan.old_first.reserve(static_cast<size_t>(ranges) + 1);
  plan.new_first.reserve(static_cast<size_t>(ranges) + 1);
}

// Adds the cut at the new list's Boss line `at` and the old list's `old_at`
// (at its size where the old list has none).
void AddCut(RangePlan& plan, const KnownBoss& at, const KnownBoss& old_at,
            int64_t old_size) {
  const bool old_none = old_at.at >= old_size;
  plan.new_begin.push_back(at.at);
  plan.new_first.emplace_back(at.line.view());
  plan.old_begin.push_back(old_at.at);
  plan.old_first.emplace_back(old_none ? std::string_view()
                                       : old_at.line.view());
}

// Closes `plan` with the lists' ends; whether it has more than one range.
bool EndPlan(RangePlan& plan, int64_t old_size, int64_t new_size) {
  plan.count = static_cast<int>(plan.new_begin.size());
  plan.old_begin.push_back(old_size);
  plan.new_begin.push_back(new_size);
  plan.old_first.emplace_back();
  plan.new_first.emplace_back();
  return plan.count > 1;
}

// The old list's cuts of a plan searched for on several threads. A thread
// takes a block of cuts at a time from one counter: it guesses each as if
// the list were sorted, and the one before the block, and then searches
// for each as the plain twin does, from the guess of the cut before (which,
// where the guesses hold, is that cut), the guess of its own sparing the
// last reads of its halving; a block ends at the first cut whose search
// did not land on its guess. No thread waits for another.
struct PlanWork {
  int64_t old_size = 0;
  std::vector<KnownBoss> new_cut;  // the new list's cuts, in turn
  int cuts = 0;
  int block = 1;                 // cuts a thread takes at a time
  std::vector<KnownBoss> guess;  // by cut
  std::atomic<int> next_block{0};
  std::atomic<int> wrong_from{INT_MAX};  // the first cut whose guess failed
};

// Searches for the cuts of block `b`, up to the first whose search does
// not land on its guess: the searches after it start from a wrong cut.
void SearchBlock(PlanWork& w, BossReader& old_list, int b) {
  const int first = b * w.block;
  const int end = first + w.block < w.cuts ? first + w.block : w.cuts;
  KnownBoss before;  // the guess of the cut before the block
  before.at = 0;
  if (first > 0) {
    LowerBound(old_list, w.old_size, 0,
               w.new_cut[static_cast<size_t>(first - 1)].line.view(), before,
               nullptr, kScanPiece);
  }
  for (int k = first; k < end; ++k) {
    const auto at = static_cast<size_t>(k);
    const std::string_view line = w.new_cut[at].line.view();
    LowerBound(old_list, w.old_size, 0, line, w.guess[at], nullptr, kScanPiece);
    const int64_t low = k == first ? before.at : w.guess[at - 1].at;
    KnownBoss found;
    if (low >= 0) {
      LowerBound(old_list, w.old_size, low, line, found, &w.guess[at]);
    }
    if (found.at != w.guess[at].at) {
      int wrong = w.wrong_from.load(std::memory_order_relaxed);
      while (k < wrong && !w.wrong_from.compare_exchange_weak(
                              wrong, k, std::memory_order_relaxed)) {
      }
      return;
    }
  }
}

// One thread's part, with a reader of its own: blocks until none is left.
// Every block is searched, whatever the others found, so that a plan reads
// the same on any number of threads.
void TakePart(PlanWork& w, BossReader& old_list) {
  const int blocks = (w.cuts + w.block - 1) / w.block;
  for (int b = w.next_block.fetch_add(1, std::memory_order_relaxed); b < blocks;
       b = w.next_block.fetch_add(1, std::memory_order_relaxed)) {
    SearchBlock(w, old_list, b);
  }
}

}  // namespace

bool PlanRangesSerially(const TextFile& old_list, int64_t old_size,
                        const TextFile& new_list, int64_t new_size,
                        int64_t range_bytes, int max_ranges, RangePlan& plan) {
  const int64_t ranges = RangesOf(new_size, range_bytes, max_ranges);
  StartPlan(plan, ranges);
  BossReader old_boss(*old_list.files);
  BossReader new_boss(*new_list.files);
  if (!OpenBossReaders(old_list, old_boss, new_list, new_boss)) return false;
  for (int64_t i = 1; i < ranges; ++i) {
    const int64_t target = TargetOf(new_size, ranges, i);
    if (target <= plan.new_begin.back()) continue;
    KnownBoss at;
    at.at = NextBossLine(new_boss, new_size, target, at.line, at.cut);
    if (at.at < 0) return false;
    if (at.at >= new_size) break;
    KnownBoss old_at;
    LowerBound(old_boss, old_size, plan.old_begin.back(), at.line.view(),
               old_at);
    if (old_at.at < 0) return false;
    AddCut(plan, at, old_at, old_size);
  }
  return EndPlan(plan, old_size, new_size);
}

bool PlanRanges(const TextFile& old_list, int64_t old_size,
                const TextFile& new_list, int64_t new_size, int64_t range_bytes,
                int max_ranges, RangePlan& plan, int threads) {
  const int64_t ranges = RangesOf(new_size, range_bytes, max_ranges);
  // Left to choose, a plan of few cuts searches for them in turn: it takes
  // a millisecond or two so, and on threads, where each cut is guessed and
  // then proved, it would read about twice the bytes.
  if (threads < 1 && ranges <= kMinThreadedCuts) threads = 1;
  // Two threads at least, even on one processor: the reads of a plan are
  // then the same on every machine.
  if (threads < 1) threads = UsableCores() > 2 ? UsableCores() : 2;
  if (threads > kMaxPlanThreads) threads = kMaxPlanThreads;
  if (threads < 2 || ranges < 3) {
    return PlanRangesSerially(old_list, old_size, new_list, new_size,
                              range_bytes, max_ranges, plan);
  }
  PlanWork w;
  w.old_size = old_size;
  w.new_cut.resize(static_cast<size_t>(ranges));
  w.guess.resize(static_cast<size_t>(ranges));
  StartPlan(plan, ranges);
  BossReader old_boss(*old_list.files);
  BossReader new_boss(*new_list.files);
  if (!OpenBossReaders(old_list, old_boss, new_list, new_boss)) return false;
  // The new list's cuts first, as the plain twin takes them.
  int64_t last = 0;
  for (int64_t i = 1; i < ranges; ++i) {
    const int64_t target = TargetOf(new_size, ranges, i);
    if (target <= last) continue;
    KnownBoss& cut = w.new_cut[static_cast<size_t>(w.cuts)];
    cut.at = NextBossLine(new_boss, new_size, target, cut.line, cut.cut);
    if (cut.at < 0) return false;
    if (cut.at >= new_size) break;
    last = cut.at;
    ++w.cuts;
  }
  // About two blocks for each of the most threads, of four cuts at least,
  // whatever the threads at hand: the blocks, and so the reads, are the
  // same on every machine.
  w.block = (w.cuts + 2 * kMaxPlanThreads - 1) / (2 * kMaxPlanThreads);
  if (w.block < 4) w.block = 4;
  const int blocks = (w.cuts + w.block - 1) / w.block;
  if (threads > blocks) threads = blocks;
  // The helpers' readers are made here, so that memory refused for them
  // meets the caller (the comparison then goes on in one pass), never a
  // helper's thread.
  std::vector<std::jthread> helpers(
      static_cast<size_t>(threads > 1 ? threads - 1 : 0));
  std::vector<std::unique_ptr<BossReader>> readers;
  for (size_t t = 0; t < helpers.size(); ++t) {
    readers.push_back(std::make_unique<BossReader>(*old_list.files));
    if (!OpenBossReader(old_list, *readers.back())) return false;
  }
  int started = 0;
  for (size_t t = 0; t < helpers.size(); ++t) {
    PlanWork* work = &w;
    BossReader* reader = readers[t].get();
    started += StartWorker(helpers[t], [work, reader](std::stop_token) {
      TakePart(*work, *reader);
    });
  }
  if (started > 0) {
    TakePart(w, old_boss);
  } else {
    // One block, or no thread to be had: the plain search takes every cut.
    w.wrong_from = 0;
  }
  for (std::jthread& helper : helpers) {
    if (helper.joinable()) helper.join();
  }
  // The cuts in turn: the old list's from the guesses up to the first cut
  // whose search did not land on its guess, by the plain search from there
  // on (a list out of order).
  for (int k = 0; k < w.cuts; ++k) {
    const auto at = static_cast<size_t>(k);
    KnownBoss old_at;
    if (k < w.wrong_from) {
      old_at = w.guess[at];
    } else {
      LowerBound(old_boss, old_size, plan.old_begin.back(),
                 w.new_cut[at].line.view(), old_at);
    }
    // A failed read: the plain twin meets it as it comes.
    if (old_at.at < 0) {
      return PlanRangesSerially(old_list, old_size, new_list, new_size,
                                range_bytes, max_ranges, plan);
    }
    AddCut(plan, w.new_cut[at], old_at, old_size);
  }
  return EndPlan(plan, old_size, new_size);
}

}  // namespace quill
