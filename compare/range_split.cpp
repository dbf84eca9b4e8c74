#include "compare/range_split.h"

#include <string>
#include <string_view>

#include "pointlist/boss_line.h"
#include "pointlist/line_kind.h"

namespace quill {
namespace {

// Bytes read at a time while looking for a Boss line.
constexpr int kScanPiece = 4096;

}  // namespace

int64_t NextBossLine(const TextFile& list, int64_t size, int64_t from,
                     Str255& line, bool& cut) {
  // A reader of its own, whose failures are its own too.
  IoContext io(*list.files);
  TextFile reader(io);
  if (!ReadAgainFromStart(list, reader)) return -1;
  reader.read_size = kScanPiece;
  // From the byte before `from`: the line it ends, or lies in, begins
  // before `from` and is passed over.
  ReadBetween(reader, from > 0 ? from - 1 : 0, size);
  std::string_view text;
  if (from > 0) TakeLine(reader, text);
  while (!AtEndOfFile(reader)) {
    const int64_t at = NextByteOffset(reader);
    TakeLine(reader, text);
    if (IsBossLine(text)) {
      Assign(line, text);
      cut = reader.line_cut;
      return io.pending_error != 0 ? -1 : at;
    }
  }
  return io.pending_error != 0 ? -1 : size;
}

namespace {

// The old list's first Boss line not smaller than `line` (by CompareNodes),
// from `low` on:
// the least offset from which the next Boss line is not smaller, found by
// halving (for a sorted list; any other list gets some Boss line, which the
// merge then proves or not). -1 on a failed read. No byte is looked at twice
// where it is known: the bytes from `high` up to the first Boss line after
// it hold no other, so a look from below `high` stops there.
int64_t LowerBound(const TextFile& list, int64_t size, int64_t low,
                   std::string_view line, Str255& found, bool& cut) {
  int64_t high = size;
  int64_t high_next = size;  // the first Boss line at or after `high`
  Str255 high_line;          // and that line
  bool high_cut = false;
  while (low < high) {
    const int64_t mid = low + (high - low) / 2;
    int64_t next = NextBossLine(list, high, mid, found, cut);
    if (next < 0) return -1;
    if (next >= high) {
      high = mid;  // the first Boss line after mid is high_next
      continue;
    }
    // A line that begins near `high` was taken no further than it.
    if (next + Str255::kCapacity >= high) {
      next = NextBossLine(list, size, next, found, cut);
      if (next < 0) return -1;
    }
    if (CompareNodes(found.view(), line) >= 0) {
      high = mid;
      high_next = next;
      high_line = found;
      high_cut = cut;
    } else {
      low = next + 1;
    }
  }
  found = high_line;
  cut = high_cut;
  return high_next;
}

}  // namespace

bool PlanRanges(const TextFile& old_list, int64_t old_size,
                const TextFile& new_list, int64_t new_size, int64_t range_bytes,
                int max_ranges, RangePlan& plan) {
  if (range_bytes < 1) range_bytes = 1;
  int64_t ranges = new_size / range_bytes;
  if (ranges > max_ranges) ranges = max_ranges;
  if (ranges < 1) ranges = 1;
  plan.count = 1;
  plan.old_begin.assign(1, 0);
  plan.new_begin.assign(1, 0);
  plan.old_first.assign(1, std::string());
  plan.new_first.assign(1, std::string());
  plan.old_begin.reserve(static_cast<size_t>(ranges) + 1);
  plan.new_begin.reserve(static_cast<size_t>(ranges) + 1);
  plan.old_first.reserve(static_cast<size_t>(ranges) + 1);
  plan.new_first.reserve(static_cast<size_t>(ranges) + 1);
  for (int64_t i = 1; i < ranges; ++i) {
    const int64_t target = new_size / ranges * i;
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
    plan.new_begin.push_back(at);
    plan.new_first.emplace_back(line.view());
    plan.old_begin.push_back(old_at);
    plan.old_first.emplace_back(old_at < old_size ? old_line.view()
                                                  : std::string_view());
  }
  plan.count = static_cast<int>(plan.new_begin.size());
  plan.old_begin.push_back(old_size);
  plan.new_begin.push_back(new_size);
  plan.old_first.emplace_back();
  plan.new_first.emplace_back();
  return plan.count > 1;
}

}  // namespace quill
