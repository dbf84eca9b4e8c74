#include "count/chunked_count.h"

#include <cerrno>

#include "pointlist/boss_line.h"
#include "pointlist/line_kind.h"

namespace quill {
namespace {

// Where piece `piece` of `pieces` of `size` bytes is looked for.
int64_t PieceTarget(int64_t size, int pieces, int piece) {
  return size / pieces * piece + size % pieces * piece / pieces;
}

// How far past the end of a boundary's search its line is read, so that
// the first 255 bytes of a Boss line that begins before that end are there.
constexpr int64_t kLineReach = 256;

// Where a piece's chunk begins, or why that is not known.
struct Boundary {
  int64_t at = -1;        // -1: none, the piece joins the chunk before
  int32_t failure = 0;    // the code of a failed read on the way, else 0
  int64_t failed_at = 0;  // where that read began
  bool in_block = false;  // `at` is a line inside a net block
};

// The boundary of piece `piece`: from its target, the first Boss line that
// begins on a line of its own, and then the first Boss line after it of
// another net, taken as ReadLine takes the lines; none when there is none
// that begins before the next piece's target and within `walk_bytes`, or
// before a byte 26; then the first line that begins there, inside a block,
// if there is one. A failed read makes it unknown: whoever looks for it
// again might find it, so the chunks on both sides of it fail there.
Boundary PieceBoundary(const TextFile& list, TextFile& reader, int64_t size,
                       const ChunkSplit& split, int piece) {
  const int64_t target = PieceTarget(size, split.pieces, piece);
  const int64_t next = PieceTarget(size, split.pieces, piece + 1);
  const int64_t limit =
      next - target < split.walk_bytes ? next : target + split.walk_bytes;
  if (target < 1 || limit <= target) return {};
  if (!ReadAgainFromStart(list, reader)) return {-1, EIO, target};
  // From the byte before the target, so that a line beginning at the target
  // is a line of its own.
  ReadBetween(reader, target - 1, limit + kLineReach);
  Str255 line;
  ReadLine(reader, line);
  Str255 net;
  bool walking = false;
  Boundary found;
  int64_t first_line = -1;
  while (found.at < 0 && !AtEndOfFile(reader)) {
    const int64_t at = NextByteOffset(reader);
    if (at >= limit) break;
    if (first_line < 0) first_line = at;
    ReadLine(reader, line);
    if (!IsBossLine(line.view())) continue;
    const std::string_view line_net = NetText(line.view());
    if (!walking) {
      Assign(net, line_net);
      walking = true;
    } else if (line_net != net.view()) {
      found.at = at;
    }
  }
  if (found.at < 0 && first_line >= 0) found = {first_line, 0, 0, true};
  if (reader.read_failed) found = {-1, reader.failure, reader.offset};
  CloseTextFile(reader);
  reader.io->pending_error = 0;
  return found;
}

}  // namespace

ChunkRange PieceRange(const TextFile& list, TextFile& reader, int64_t size,
                      const ChunkSplit& split, int piece) {
  ChunkRange range;
  if (piece > 0) {
    const Boundary begin = PieceBoundary(list, reader, size, split, piece);
    if (begin.failure != 0) return {0, 0, begin.failure};  // not known
    if (begin.at < 0) return {};
    range.begin = begin.at;
    range.begin_in_block = begin.in_block;
  }
  // The last chunk reads to the end of the file, as the single pass does.
  range.end = INT64_MAX;
  for (int after = piece + 1; after < split.pieces; ++after) {
    const Boundary end = PieceBoundary(list, reader, size, split, after);
    if (end.failure != 0) {
      range.end = end.failed_at;
      range.failure = end.failure;
      break;
    }
    if (end.at >= 0) {
      range.end = end.at;
      range.end_in_block = end.in_block;
      break;
    }
  }
  return range;
}

ChunkResult CountChunk(const TextFile& list, TextFile& reader,
                       const ChunkRange& range, LineCounter& counter,
                       std::stop_token stop) {
  ChunkResult result;
  if (range.empty() && range.failure != 0) {
    result.counted = true;
    result.read_failed = true;
    result.failure = range.failure;
    return result;
  }
  if (range.empty()) return result;
  result.counted = true;
  if (!ReadAgainFromStart(list, reader)) {
    result.read_failed = true;
    result.failure = EIO;
    return result;
  }
  ReadBetween(reader, range.begin, range.end);
  RestartCounting(counter);
  BlockKeeper keeper{range.begin_in_block, range.end_in_block};
  StartKeeping(keeper, counter, result.kept);
  CountLines(reader, counter, stop);
  EndKeeping(keeper, counter);
  result.counts = CountsOf(counter);
  result.reached_end = NextByteOffset(reader) >= range.end;
  result.read_failed = reader.read_failed;
  result.failure = reader.failure;
  if (range.failure != 0 && result.reached_end && !result.read_failed) {
    result.read_failed = true;  // where the end was looked for
    result.failure = range.failure;
  }
  CloseTextFile(reader);
  reader.io->pending_error = 0;
  return result;
}

ChunkTotal SumChunks(const std::vector<ChunkResult>& chunks) {
  ChunkTotal total;
  BlockJoin join;
  for (const ChunkResult& chunk : chunks) {
    if (!chunk.counted) continue;
    JoinChunk(join, chunk.kept);
    total.counts.nodes += chunk.counts.nodes;
    total.counts.points += chunk.counts.points;
    total.counts.real_points += chunk.counts.real_points;
    total.counts.out_of_memory = chunk.counts.out_of_memory;
    total.read_failed = chunk.read_failed;
    total.failure = chunk.failure;
    if (chunk.read_failed || chunk.counts.out_of_memory || !chunk.reached_end) {
      break;
    }
  }
  EndJoin(join);
  total.counts.real_points += join.real_points;
  if (join.refused) total.counts.out_of_memory = true;
  return total;
}

}  // namespace quill
