#include "count/seen_names.h"

#include <bit>
#include <cstring>
#include <new>

#include "platform/huge_pages.h"

namespace quill {
namespace {

// Names one block can hold; further new names of the block are counted
// every time they are met (a block of sixteen million points).
constexpr int32_t kMaxNames = int32_t{1} << 24;
// A table larger than this is given back when its block ends.
constexpr size_t kKeptSlots = 8 * kSeenNamesInitialSlots;
// The most names a table of `slot_count` slots holds before it grows: three
// quarters of a table small enough for a processor's own cache, where a
// longer probe costs little, half of a larger one, where every slot probed
// may wait for memory.
size_t MostNames(size_t slot_count) {
  return slot_count <= kKeptSlots ? slot_count / 4 * 3 : slot_count / 2;
}

// Tables of this many slots and more grow fourfold.
constexpr size_t kFourfoldSlots = size_t{1} << 16;
// How many keys a growing table hashes ahead of the one it places.
constexpr int kGrowAhead = 16;
// Keys of the first piece; piece p > 0 holds this many << (p - 1).
constexpr uint32_t kFirstPieceKeys = 1024;

// The top half of a key's hash, which places it and is kept in its slot.
uint32_t TopHash(uint64_t hash) { return static_cast<uint32_t>(hash >> 32); }

// The home slot of a top hash: its top bits.
size_t SlotOf(const SeenNames& seen, uint32_t top) {
  return static_cast<size_t>(top >> seen.shift);
}

uint32_t GenerationOf(const SeenNameSlot& slot) { return slot.mark >> 24; }

// The piece holding key `index`, and the first index of that piece.
int PieceOf(uint32_t index) { return std::bit_width(index / kFirstPieceKeys); }
uint32_t FirstOfPiece(int piece) {
  return piece == 0 ? 0 : kFirstPieceKeys << (piece - 1);
}

// The key stored at `index` of the current block.
const NameKey& KeyAt(const SeenNames& seen, uint32_t index) {
  const int piece = PieceOf(index);
  return seen.keys[piece][index - FirstOfPiece(piece)];
}

// Stores `key` at `index` (the block's count), which the memory of its piece
// must hold. Earlier blocks' keys are written over.
void StoreKey(SeenNames& seen, uint32_t index, const NameKey& key) {
  const int piece = PieceOf(index);
  std::vector<NameKey>& keys = seen.keys[piece];
  const size_t at = index - FirstOfPiece(piece);
  if (at < keys.size()) {
    keys[at] = key;
  } else {
    keys.push_back(key);
  }
}

// Makes room for key `index`: the memory of its piece, asked for when the
// piece is first reached and kept from then on; pages are touched only as
// keys come. False when the memory is refused.
bool RoomForKey(SeenNames& seen, uint32_t index) {
  const int piece = PieceOf(index);
  std::vector<NameKey>& keys = seen.keys[piece];
  if (keys.capacity() != 0) return true;
  const size_t size = piece == 0 ? kFirstPieceKeys : FirstOfPiece(piece);
  try {
    keys.reserve(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const size_t bytes = size * sizeof(NameKey);
  if (bytes >= 2 * kHugePageBytes) AdviseHugePages(keys.data(), bytes);
  return true;
}

// A free slot of the current generation's probe run of `top`.
SeenNameSlot& FreeSlot(SeenNames& seen, uint32_t top) {
  const size_t mask = seen.slots.size() - 1;
  size_t i = SlotOf(seen, top);
  while (GenerationOf(seen.slots[i]) == seen.generation) i = (i + 1) & mask;
  return seen.slots[i];
}

// Places the block's keys in a fresh table of `slot_count` slots (a power of
// two). The memory of the new table is asked for first, and the old table
// given back before the new one's pages are touched, so that only one of
// them is ever in memory. A large table is read at random all over, so it
// asks for huge pages before its pages are first touched. The hashes run a
// few keys ahead of the placing, and each key's slot is fetched into the
// cache while the keys before it are placed. False, with the set as it was,
// when the memory is refused.
bool NewTable(SeenNames& seen, size_t slot_count) {
  std::vector<SeenNameSlot> table;
  try {
    table.reserve(slot_count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  std::vector<SeenNameSlot>().swap(seen.slots);
  const size_t bytes = slot_count * sizeof(SeenNameSlot);
  if (bytes >= 2 * kHugePageBytes) AdviseHugePages(table.data(), bytes);
  table.resize(slot_count);
  table.swap(seen.slots);
  seen.shift = 32 - std::countr_zero(slot_count);
  const uint32_t count = static_cast<uint32_t>(seen.count);
  const uint32_t mark = uint32_t{seen.generation} << 24;
  uint32_t ahead[kGrowAhead];
  auto hash_ahead = [&](uint32_t index) {
    const uint32_t top = TopHash(NameKeyHash(KeyAt(seen, index)));
    __builtin_prefetch(&seen.slots[SlotOf(seen, top)]);
    ahead[index % kGrowAhead] = top;
  };
  for (uint32_t i = 0; i < count && i < kGrowAhead; ++i) hash_ahead(i);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t top = ahead[i % kGrowAhead];
    if (i + kGrowAhead < count) hash_ahead(i + kGrowAhead);
    FreeSlot(seen, top) = SeenNameSlot{top, mark | i};
  }
  return true;
}

// Walks the probe run of `top` to the slot of `key` (marked with generation
// 0; `found`) or to the first slot free in the current generation, and gives
// its index.
[[gnu::always_inline]] inline size_t Probe(const SeenNames& seen,
                                           const NameKey& key, uint32_t top,
                                           bool& found) {
  const size_t mask = seen.slots.size() - 1;
  size_t i = SlotOf(seen, top);
  for (;;) {
    const SeenNameSlot& slot = seen.slots[i];
    if (GenerationOf(slot) != seen.generation) return i;
    if (slot.hash == top &&
        SameNameKey(KeyAt(seen, slot.mark & 0xFFFFFF), key)) {
      found = true;
      return i;
    }
    i = (i + 1) & mask;
  }
}

uint64_t Word(const NameKey& key, int k) {
  uint64_t word;
  std::memcpy(&word, key.bytes + 8 * k, sizeof word);
  return word;
}

}  // namespace

uint64_t NameKeyHash(const NameKey& key) {
  // Byte 31, the last of the last word, is the generation byte.
  constexpr uint64_t kWithoutGeneration = ~uint64_t{0} >> 8;
  return (Word(key, 0) * 0x9E3779B97F4A7C15ull) ^
         (Word(key, 1) * 0xC2B2AE3D27D4EB4Full) ^
         (Word(key, 2) * 0x165667B19E3779F9ull) ^
         ((Word(key, 3) & kWithoutGeneration) * 0xFF51AFD7ED558CCDull);
}

void ResetSeenNames(SeenNames& seen) {
  seen.count = 0;
  if (seen.slots.empty() || seen.slots.size() > kKeptSlots) {
    if (NewTable(seen, kSeenNamesInitialSlots)) {
      seen.generation = 1;
      return;
    }
    // A large table refused its smaller successor serves on.
    if (seen.slots.empty()) {
      seen.refused = true;
      return;
    }
  }
  if (++seen.generation == 0) {
    // Every mark has been used: free all slots once.
    std::memset(static_cast<void*>(seen.slots.data()), 0,
                seen.slots.size() * sizeof(SeenNameSlot));
    seen.generation = 1;
  }
}

void PrefetchSeenName(const SeenNames& seen, uint64_t hash) {
  if (seen.slots.empty()) return;
  __builtin_prefetch(&seen.slots[SlotOf(seen, TopHash(hash))]);
}

bool FindOrAddKey(SeenNames& seen, const NameKey& key, uint64_t hash) {
  if (key.bytes[kNameLengthByte] == 0) return true;
  if (seen.slots.empty()) ResetSeenNames(seen);
  // Once refused, the set takes no more names.
  if (seen.refused) return true;
  const uint32_t top = TopHash(hash);
  bool found = false;
  const size_t i = Probe(seen, key, top, found);
  if (found) return true;
  if (seen.count == kMaxNames) return false;
  const auto index = static_cast<uint32_t>(seen.count);
  if (!RoomForKey(seen, index)) {
    seen.refused = true;
    return true;
  }
  StoreKey(seen, index, key);
  seen.slots[i] = SeenNameSlot{top, uint32_t{seen.generation} << 24 | index};
  ++seen.count;
  const size_t slot_count = seen.slots.size();
  if (static_cast<size_t>(seen.count) > MostNames(slot_count)) {
    // Past the size of a processor's own cache a table grows fourfold, so
    // that a block of very many names is placed again fewer times.
    if (!NewTable(seen, slot_count * (slot_count >= kFourfoldSlots ? 4 : 2))) {
      seen.refused = true;
    }
  }
  return false;
}

bool HasKey(const SeenNames& seen, const NameKey& key, uint64_t hash) {
  if (key.bytes[kNameLengthByte] == 0) return true;
  if (seen.slots.empty()) return false;
  bool found = false;
  Probe(seen, key, TopHash(hash), found);
  return found;
}

const NameKey& StoredKey(const SeenNames& seen, int32_t index) {
  return KeyAt(seen, static_cast<uint32_t>(index));
}

bool FindOrAddName(SeenNames& seen, std::string_view name) {
  NameKey key = MakeNameKey(name);
  return FindOrAddKey(seen, key, NameKeyHash(key));
}

}  // namespace quill
