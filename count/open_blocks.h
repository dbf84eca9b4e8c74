// The net blocks that a chunk shares with its neighbours. A list whose net
// block is too big for a chunk is cut at a line inside the block; the chunks
// on both sides then keep the distinct names of the block's pieces instead
// of counting its real points, and the pieces of each block are joined once
// all chunks are counted, a big block's parts on several threads. A block's
// real points are its distinct sysop names that are no NOTPOINT names, whatever
// the order of its lines, so the join counts what the single pass counts.
#pragma once

#include <cstdint>
#include <vector>

#include "count/count_pass.h"
#include "count/seen_names.h"
#include "platform/fixed_str.h"

namespace quill {

// The names of a kept piece are parted by their hashes, so that a block's
// pieces are joined one part at a time, each in a small set.
inline constexpr int kKeptNameParts = 16;

// The piece of one net block that a chunk kept.
struct KeptBlock {
  bool continues = false;   // the chunk's lines before its first Boss line:
                            // the block open where the chunk begins
  bool after_head = false;  // the block of the chunk's first Boss line, in a
                            // chunk that begins inside a block
  bool open_end = false;    // it runs to the chunk's end, inside the block
  Str255 net;               // its net, unless it `continues`
  // Its distinct names that are no NOTPOINT names, parted by hash.
  std::vector<NameKey> names[kKeptNameParts];
};

// How a chunk keeps the pieces of the blocks it shares: set up by
// StartKeeping, its `block_end` hook keeps the first two blocks of a chunk
// that begins inside a block, and EndKeeping the block open at its end (and
// the first two, if they run to it).
struct BlockKeeper {
  bool begin_in_block = false;
  bool end_in_block = false;
  int ended = 0;  // blocks that ended at a Boss line so far
  std::vector<KeptBlock>* kept = nullptr;
};

// Makes `counter`, restarted for a chunk, keep into `kept` the pieces of
// blocks it shares with the chunks before and after it, as `keeper` says.
void StartKeeping(BlockKeeper& keeper, LineCounter& counter,
                  std::vector<KeptBlock>& kept);

// Keeps the block open at the chunk's end when the chunk ends inside it,
// and takes the hook off `counter`.
void EndKeeping(BlockKeeper& keeper, LineCounter& counter);

// The joining of the kept pieces of a list's chunks, in the list's order.
struct BlockJoin {
  std::vector<const KeptBlock*> block;  // the pieces of the open block
  Str255 net;                           // its net
  int64_t real_points = 0;              // of the blocks joined
  bool refused = false;                 // memory for a table was refused
};

// Joins the kept pieces of the next chunk; they must outlive the join.
void JoinChunk(BlockJoin& join, const std::vector<KeptBlock>& kept);

// Counts the block still open: the list ended.
void EndJoin(BlockJoin& join);

}  // namespace quill
