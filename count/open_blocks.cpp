#include "count/open_blocks.h"

#include <algorithm>
#include <bit>
#include <new>
#include <thread>

#include "platform/worker.h"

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
  try {
    // A part's share and a little more, so that few parts grow.
    const size_t share = static_cast<size_t>(seen.count) / kKeptNameParts;
    for (std::vector<NameKey>& part : block.names) {
      part.reserve(share + share / 8 + 16);
    }
  } catch (const std::bad_alloc&) {
    counter.seen->refused = true;
    return;
  }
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

// Counts the distinct names of part `part` of `block`'s pieces in `table`,
// sized to hold them at most half full.
int64_t JoinPart(const std::vector<const KeptBlock*>& block, int part,
                 std::vector<const NameKey*>& table) {
  size_t names = 0;
  for (const KeptBlock* piece : block) names += piece->names[part].size();
  const size_t slots = std::bit_ceil(2 * names + 16);
  table.assign(slots, nullptr);
  const size_t mask = slots - 1;
  int64_t distinct = 0;
  for (const KeptBlock* piece : block) {
    for (const NameKey& key : piece->names[part]) {
      size_t i = static_cast<size_t>(NameKeyHash(key) >> 32) & mask;
      while (table[i] != nullptr && !SameNameKey(*table[i], key)) {
        i = (i + 1) & mask;
      }
      if (table[i] == nullptr) {
        table[i] = &key;
        ++distinct;
      }
    }
  }
  return distinct;
}

// The parts one thread of a join counts: `first` and every `step`-th after.
struct PartsJoin {
  int first = 0;
  int step = 1;
  std::vector<const NameKey*> table;
  int64_t distinct = 0;
  bool refused = false;  // the memory for a table was refused
};

void JoinParts(const std::vector<const KeptBlock*>& block, PartsJoin& join) {
  try {
    for (int part = join.first; part < kKeptNameParts; part += join.step) {
      join.distinct += JoinPart(block, part, join.table);
    }
  } catch (const std::bad_alloc&) {
    join.refused = true;
  }
}

// A block of at least this many kept names is joined on several threads.
constexpr size_t kThreadedJoinNames = size_t{1} << 16;
// The most threads that join one block.
constexpr int kMaxJoinThreads = 8;

// Joins the parts of the open block's pieces on as many threads as it is
// worth, this one among them; a thread that cannot be started leaves its
// parts to this one.
void JoinBlock(BlockJoin& join) {
  size_t names = 0;
  for (const KeptBlock* piece : join.block) {
    for (const std::vector<NameKey>& part : piece->names) names += part.size();
  }
  const int threads =
      names < kThreadedJoinNames ? 1 : std::min(UsableCores(), kMaxJoinThreads);
  PartsJoin parts[kMaxJoinThreads];
  std::jthread workers[kMaxJoinThreads];
  for (int t = 0; t < threads; ++t) {
    parts[t].first = t;
    parts[t].step = threads;
  }
  for (int t = 1; t < threads; ++t) {
    StartWorker(workers[t], [&join, &parts, t](std::stop_token) {
      JoinParts(join.block, parts[t]);
    });
  }
  JoinParts(join.block, parts[0]);
  for (int t = 1; t < threads; ++t) {
    if (workers[t].joinable()) {
      workers[t].join();
    } else {
      JoinParts(join.block, parts[t]);
    }
  }
  for (int t = 0; t < threads; ++t) {
    join.real_points += parts[t].distinct;
    if (parts[t].refused) join.refused = true;
  }
}

// Counts the distinct names of the open block's pieces and empties it.
void CloseBlock(BlockJoin& join) {
  if (join.block.size() == 1) {
    for (const std::vector<NameKey>& part : join.block.front()->names) {
      join.real_points += static_cast<int64_t>(part.size());
    }
  } else if (join.block.size() > 1) {
    JoinBlock(join);
  }
  join.block.clear();
}

}  // namespace

void StartKeeping(BlockKeeper& keeper, LineCounter& counter,
                  std::vector<KeptBlock>& kept) {
  keeper.ended = 0;
  keeper.kept = &kept;
  counter.net_unknown = keeper.begin_in_block;
  // Set for every piece: a count that ended by refused memory may have left
  // the hook of the piece before.
  counter.block_end = keeper.begin_in_block ? BlockEnded : nullptr;
  counter.block_sink = &keeper;
}

void EndKeeping(BlockKeeper& keeper, LineCounter& counter) {
  // The first two blocks of a piece that begins inside a block are kept
  // wherever they end: the second may go on with the first.
  if (keeper.end_in_block || (keeper.begin_in_block && keeper.ended < 2)) {
    KeepBlock(keeper, counter, keeper.end_in_block);
  }
  counter.block_end = nullptr;
  counter.block_sink = nullptr;
}

void JoinKept(BlockJoin& join, const std::vector<KeptBlock>& kept) {
  for (const KeptBlock& piece : kept) {
    // A piece's first Boss line goes on with the block open before it only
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
    // The lines before a piece's first Boss line are followed by the block
    // of that line, which says whether the open block goes on.
    if (!piece.open_end && !piece.continues) CloseBlock(join);
  }
  if (!kept.empty() && !kept.back().open_end) CloseBlock(join);
}

void EndJoin(BlockJoin& join) { CloseBlock(join); }

}  // namespace quill
