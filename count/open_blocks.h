// The net blocks that a piece of a list shares with its neighbours. A list
// counted in pieces (count/piece_count.h) is cut at lines inside its
// blocks; the pieces on both sides of a cut then keep the distinct names
// they hold of the block instead of counting its real points, and what each
// kept of a block is joined in the list's order, a big block's on several
// threads. A block's real points are its distinct sysop names that are no
// NOTPOINT names, whatever the order of its lines, so the join counts what
// the single pass counts.
#pragma once

#include <cstdint>
#include <vector>

#include "count/count_pass.h"
#include "count/seen_names.h"
#include "platform/fixed_str.h"

namespace quill {

// The names of a kept block are parted by their hashes, so that what the
// pieces kept of a block is joined one part at a time, each in a small set.
inline constexpr int kKeptNameParts = 16;

// What one piece kept of a net block it shares.
struct KeptBlock {
  bool continues = false;   // the piece's lines before its first Boss line:
                            // the block open where the piece begins
  bool after_head = false;  // the block of the piece's first Boss line, in a
                            // piece that begins inside a block
  bool open_end = false;    // it runs to the piece's end, inside the block
  Str255 net;               // its net, unless it `continues`
  // Its distinct names that are no NOTPOINT names, parted by hash.
  std::vector<NameKey> names[kKeptNameParts];
};

// How a piece keeps the blocks it shares: set up by
// StartKeeping, its `block_end` hook keeps the first two blocks of a piece
// that begins inside a block, and EndKeeping the block open at its end (and
// the first two, if they run to it).
struct BlockKeeper {
  bool begin_in_block = false;
  bool end_in_block = false;
  int ended = 0;  // blocks that ended at a Boss line so far
  std::vector<KeptBlock>* kept = nullptr;
};

// Makes `counter`, restarted for a piece, keep into `kept` the blocks it
// shares with the pieces before and after it, as `keeper` says.
void StartKeeping(BlockKeeper& keeper, LineCounter& counter,
                  std::vector<KeptBlock>& kept);

// Keeps the block open at the piece's end when the piece ends inside it,
// and takes the hook off `counter`.
void EndKeeping(BlockKeeper& keeper, LineCounter& counter);

// The joining of what a list's pieces kept, in the list's order.
struct BlockJoin {
  std::vector<const KeptBlock*> block;  // what was kept of the open block
  Str255 net;                           // its net
  int64_t real_points = 0;              // of the blocks joined
  bool refused = false;                 // memory for a table was refused
};

// Joins the blocks the next piece kept; they must outlive the join.
void JoinKept(BlockJoin& join, const std::vector<KeptBlock>& kept);

// Counts the block still open: the list ended.
void EndJoin(BlockJoin& join);

}  // namespace quill
