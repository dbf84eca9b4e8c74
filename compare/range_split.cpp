#include "compare/range_split.h"

#include <cstring>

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
  plan.old_cut.assign(1, 0);
  plan.new_cut.assign(1, 0);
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
    plan.new_cut.push_back(cut ? 1 : 0);
    plan.old_cut.push_back(old_at < old_size && old_cut ? 1 : 0);
  }
  plan.count = static_cast<int>(plan.new_begin.size());
  plan.old_begin.push_back(old_size);
  plan.new_begin.push_back(new_size);
  plan.old_first.emplace_back();
  plan.new_first.emplace_back();
  plan.old_cut.push_back(0);
  plan.new_cut.push_back(0);
  return plan.count > 1;
}

}  // namespace quill
