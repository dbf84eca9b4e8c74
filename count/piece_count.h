// A list counted in pieces, each by the pass that reads it (a range of the
// comparison, on a thread of its own), and the pieces' counts joined in the
// list's order into what one pass over the whole list counts. A piece
// begins at the list's first byte or at a Boss line, whose block may go on
// with the block open before it (count/open_blocks.h joins the two).
#pragma once

#include <deque>
#include <vector>

#include "count/count_pass.h"
#include "count/open_blocks.h"
#include "count/seen_names.h"
#include "platform/fixed_str.h"

namespace quill {

// The counting of one piece after another, its working space kept from
// piece to piece.
struct PieceCounter {
  SeenNames seen;
  LineCounter counter;  // counts the piece's lines
  BlockKeeper keeper;
  std::vector<KeptBlock> kept;
  bool started = false;  // `counter` holds the NOTPOINT names
};

// What one piece counted: its counts without the real points of the blocks
// it shares with the pieces beside it, and those blocks' names.
struct PieceCounts {
  ListCounts counts;
  std::vector<KeptBlock> kept;
};

// Makes `piece` count a piece that begins at byte `begin` of its list, at a
// Boss line unless `begin` is 0; `not_points` as for StartCounting, taken
// on the first piece only.
void StartPiece(PieceCounter& piece, const std::vector<Str30>& not_points,
                int64_t begin);

// Ends the piece whose lines `piece` counted: what it counted.
PieceCounts EndPiece(PieceCounter& piece);

// The joining of a list's pieces, in the list's order.
struct PieceJoin {
  ListCounts counts;
  BlockJoin blocks;
  // What the pieces joined kept of the block still open: the last few.
  std::deque<std::vector<KeptBlock>> kept;
};

// Joins the next piece of the list.
void JoinPiece(PieceJoin& join, PieceCounts piece);

// The counts of the list whose pieces were joined, all of them.
ListCounts EndPieces(PieceJoin& join);

}  // namespace quill
