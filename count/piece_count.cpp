#include "count/piece_count.h"

#include <new>
#include <utility>

namespace quill {

void StartPiece(PieceCounter& piece, const std::vector<Str30>& not_points,
                int64_t begin) {
  if (!piece.started) {
    StartCounting(piece.counter, not_points, piece.seen);
    piece.started = true;
  } else {
    RestartCounting(piece.counter);
  }
  piece.kept.clear();
  // The list's lines past the piece may go on with its last block: it is
  // kept, whether the piece ends inside a block or at the list's end.
  piece.keeper = {.begin_in_block = begin > 0, .end_in_block = true};
  StartKeeping(piece.keeper, piece.counter, piece.kept);
}

PieceCounts EndPiece(PieceCounter& piece) {
  LandNames(piece.counter);
  EndKeeping(piece.keeper, piece.counter);
  PieceCounts counts;
  counts.counts = CountsOf(piece.counter);
  counts.kept = std::move(piece.kept);
  piece.kept.clear();
  return counts;
}

void JoinPiece(PieceJoin& join, PieceCounts piece) {
  join.counts.nodes += piece.counts.nodes;
  join.counts.points += piece.counts.points;
  join.counts.real_points += piece.counts.real_points;
  if (piece.counts.out_of_memory) join.counts.out_of_memory = true;
  // The join points into the kept blocks until they are counted; moving the
  // vector keeps its blocks where they are.
  try {
    join.kept.push_back(std::move(piece.kept));
  } catch (const std::bad_alloc&) {
    join.counts.out_of_memory = true;  // the counts are not the list's
    return;
  }
  JoinKept(join.blocks, join.kept.back());
}

ListCounts EndPieces(PieceJoin& join) {
  EndJoin(join.blocks);
  ListCounts counts = join.counts;
  counts.real_points += join.blocks.real_points;
  if (join.blocks.refused) counts.out_of_memory = true;
  join.blocks = {};
  join.kept.clear();
  return counts;
}

}  // namespace quill
