#include "compare/range_split.h"

#include <cstring>

#include "compare/line_model.h"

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
// a byte 26, at most 255 bytes; false on a failed read.
bool TakeBossLine(const TextFile& list, int64_t size, int64_t at,
                  Str255& line) {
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
  Assign(line, std::string_view(bytes, static_cast<size_t>(len)));
  return true;
}

}  // namespace

int64_t NextBossLine(const TextFile& list, int64_t size, int64_t from,
                     Str255& line) {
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
      if (line_start && byte == 'B') {
        return TakeBossLine(list, size, at + i, line) ? at + i : -1;
      }
      line_start = IsLineEnd(byte);
    }
    at += n;
  }
  return size;
}

bool PlanRanges(const TextFile& old_list, int64_t old_size,
                const TextFile& new_list, int64_t new_size, int ranges,
                int64_t min_bytes, RangePlan& plan) {
  plan = RangePlan{};
  if (ranges > kMaxRanges) ranges = kMaxRanges;
  if (min_bytes < 1) min_bytes = 1;
  if (ranges > new_size / min_bytes)
    ranges = static_cast<int>(new_size / min_bytes);
  int count = 1;
  for (int i = 1; i < ranges; ++i) {
    const int64_t target = new_size / ranges * i;
    if (target <= plan.new_begin[count - 1]) continue;
    Str255 line;
    const int64_t at = NextBossLine(new_list, new_size, target, line);
    if (at < 0) return false;
    if (at >= new_size) break;
    // The old list's first Boss line not smaller than `line`: the least
    // offset from which the next Boss line is not smaller, found by halving.
    int64_t low = plan.old_begin[count - 1];
    int64_t high = old_size;
    Str255 old_line;
    while (low < high) {
      const int64_t mid = low + (high - low) / 2;
      const int64_t next = NextBossLine(old_list, old_size, mid, old_line);
      if (next < 0) return false;
      if (next >= old_size || Compare(old_line.view(), line.view()) >= 0) {
        high = mid;
      } else {
        low = next + 1;
      }
    }
    const int64_t old_at = NextBossLine(old_list, old_size, low, old_line);
    if (old_at < 0) return false;
    plan.new_begin[count] = at;
    plan.new_first[count] = line;
    plan.old_begin[count] = old_at;
    if (old_at < old_size) plan.old_first[count] = old_line;
    ++count;
  }
  plan.count = count;
  plan.old_begin[count] = old_size;
  plan.new_begin[count] = new_size;
  return count > 1;
}

}  // namespace quill
