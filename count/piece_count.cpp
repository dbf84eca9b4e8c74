#include "count/piece_count.h"

#include <functional>
#include <new>
#include <utility>

namespace quill {
namespace {

// Whether `kept` holds a part of the block the join has open.
bool HoldsOpenBlock(const PieceJoin& join, const std::vector<KeptBlock>& kept) {
  // Pointers into different vectors are ordered by std::less alone.
  const std::less<const KeptBlock*> before;
  const KeptBlock* first = kept.data();
  const KeptBlock* past = kept.data() + kept.size();
  for (const KeptBlock* block : join.blocks.block) {
    if (!before(block, first) && before(block, past)) return true;
  }
  return false;
}

}  // namespace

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
  // What the blocks joined and counted kept is given back, so that the
  // memory stays that of the open block, however long the list.
  while (join.kept.size() > 1 && !HoldsOpenBlock(join, join.kept.front())) {
    join.kept.pop_front();
  }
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
