// The counting of one regular list in chunks that can be counted apart and
// added up: a chunk begins at a Boss line of another net than the Boss line
// before it, where the single pass empties its set of names anyway, so the
// sum of the chunks' counts is the single pass's, sorted list or not.
#pragma once

#include <cstdint>
#include <stop_token>
#include <vector>

#include "count/count_pass.h"
#include "count/open_blocks.h"
#include "count/seen_names.h"
#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// How a list is cut: into `pieces` of about equal size, each beginning at the
// first net boundary found after its share of the bytes, looked for at most
// `walk_bytes` past it; where there is none, inside a block too big for the
// walk, at the first line after its share (count/open_blocks.h).
struct ChunkSplit {
  int pieces = 1;
  int64_t walk_bytes = 1 << 20;
};

// The bytes of one chunk of a list, [begin, end); empty when its piece holds
// no boundary (its bytes then belong to the chunk before).
struct ChunkRange {
  int64_t begin = 0;
  int64_t end = 0;
  // A read failed while its ends were looked for, with this code: at its
  // begin, the chunk is a failed read of the list; else at `end`, and the
  // chunk is one if it reads up to there.
  int32_t failure = 0;
  bool begin_in_block = false;  // it begins at a line inside a net block
  bool end_in_block = false;    // the next chunk begins inside a net block
  bool empty() const { return begin >= end; }
};

// What the count of one chunk found.
struct ChunkResult {
  ListCounts counts;
  bool counted = false;      // its lines were counted (not empty, not skipped)
  bool reached_end = false;  // it read up to its end: no byte 26 stopped it
  bool read_failed = false;
  int32_t failure = 0;  // the first system error code of its reads
  // The pieces of the blocks it shares with the chunks beside it, whose real
  // points `counts` leaves out.
  std::vector<KeptBlock> kept;
};

// The range of piece `piece` of `list`, a regular file of `size` bytes cut by
// `split`, found by reading it through `reader` (which belongs to a context of
// the caller's thread and is left closed). Depends on the bytes alone, so that
// the ranges of all pieces fit together whoever finds them.
ChunkRange PieceRange(const TextFile& list, TextFile& reader, int64_t size,
                      const ChunkSplit& split, int piece);

// Counts the chunk `range` of `list` through `reader` with `counter`, made
// ready by StartCounting (its names are kept), and leaves `reader` closed; its
// context's pending error is cleared.
ChunkResult CountChunk(const TextFile& list, TextFile& reader,
                       const ChunkRange& range, LineCounter& counter,
                       std::stop_token stop = {});

// The counts of a list's chunks, in the list's order, as the single pass
// would have found them, the pieces of shared blocks joined: a chunk that
// stopped before its end (a byte 26, a failed read, refused memory) ends the
// list there. A read failure is given
// as read_failed and failure.
struct ChunkTotal {
  ListCounts counts;
  bool read_failed = false;
  int32_t failure = 0;
};
ChunkTotal SumChunks(const std::vector<ChunkResult>& chunks);

}  // namespace quill
