#include "count/open_blocks.h"

#include <new>

namespace quill {
namespace {

// The part of a name of `hash`: bits below those that place it in a set.
int PartOf(uint64_t hash) {
  return static_cast<int>((hash >> 28) % kKeptNameParts);
}

// Keeps the block `counter` is in: the names of its set that are no
// NOTPOINT names, whose real points it no longer counts. Refused memory
// makes the set refused, so that the counts say so.
void KeepBlock(const BlockKeeper& keeper, LineCounter& counter, bool open_end) {
  try {
    keeper.kept->emplace_back();
  } catch (const std::bad_alloc&) {
    counter.seen->refused = true;
    return;
  }
  KeptBlock& block = keeper.kept->back();
  block.continues = keeper.begin_in_block && keeper.ended == 0;
  block.after_head = keeper.begin_in_block && keeper.ended == 1;
  block.open_end = open_end;
  if (!block.continues) block.net = counter.current_net;
  const SeenNames& seen = *counter.seen;
  for (int32_t i = 0; i < seen.count; ++i) {
    const NameKey& key = StoredKey(seen, i);
    const uint64_t hash = NameKeyHash(key);
    if (HasKey(counter.not_points, key, hash)) continue;
    try {
      block.names[PartOf(hash)].push_back(key);
    } catch (const std::bad_alloc&) {
      counter.seen->refused = true;  // the counts are not the list's
      return;
    }
    --counter.counts.real_points;
  }
}

void BlockEnded(void* sink, LineCounter& counter) {
  auto& keeper = *static_cast<BlockKeeper*>(sink);
  if (keeper.ended < 2 && keeper.begin_in_block) {
    KeepBlock(keeper, counter, false);
  }
  ++keeper.ended;
}

// Counts the distinct names of the open block's pieces and empties it.
void CloseBlock(BlockJoin& join) {
  if (join.block.size() == 1) {
    for (const std::vector<NameKey>& part : join.block.front()->names) {
      join.real_points += static_cast<int64_t>(part.size());
    }
  } else if (join.block.size() > 1) {
    for (int part = 0; part < kKeptNameParts; ++part) {
      ResetSeenNames(join.seen);
      for (const KeptBlock* piece : join.block) {
        for (const NameKey& key : piece->names[part]) {
          if (!FindOrAddKey(join.seen, key, NameKeyHash(key))) {
            ++join.real_points;
          }
        }
      }
      if (join.seen.refused) join.refused = true;
    }
  }
  join.block.clear();
}

}  // namespace

void StartKeeping(BlockKeeper& keeper, LineCounter& counter,
                  std::vector<KeptBlock>& kept) {
  keeper.ended = 0;
  keeper.kept = &kept;
  counter.net_unknown = keeper.begin_in_block;
  if (keeper.begin_in_block) {
    counter.block_end = BlockEnded;
    counter.block_sink = &keeper;
  }
}

void EndKeeping(BlockKeeper& keeper, LineCounter& counter) {
  // The first two blocks of a chunk that begins inside a block are kept
  // wherever they end: the second may go on with the first.
  if (keeper.end_in_block || (keeper.begin_in_block && keeper.ended < 2)) {
    KeepBlock(keeper, counter, keeper.end_in_block);
  }
  counter.block_end = nullptr;
  counter.block_sink = nullptr;
}

void JoinChunk(BlockJoin& join, const std::vector<KeptBlock>& kept) {
  for (const KeptBlock& piece : kept) {
    // A chunk's first Boss line goes on with the block open before it only
    // when it is of the same net, as in the single pass.
    const bool goes_on =
        !join.block.empty() &&
        (piece.continues ||
         (piece.after_head && piece.net.view() == join.net.view()));
    if (!goes_on) {
      CloseBlock(join);
      join.net = piece.net;
    }
    join.block.push_back(&piece);
    // The lines before a chunk's first Boss line are followed by the block
    // of that line, which says whether the open block goes on.
    if (!piece.open_end && !piece.continues) CloseBlock(join);
  }
  if (!kept.empty() && !kept.back().open_end) CloseBlock(join);
}

void EndJoin(BlockJoin& join) { CloseBlock(join); }

}  // namespace quill
