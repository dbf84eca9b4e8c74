#include "count/seen_names.h"

#include <bit>
#include <cstring>
#include <new>

#include "platform/huge_pages.h"

namespace quill {
namespace {

constexpr size_t kMaxNameBytes = kNameLengthByte;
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
// How many names a growing table hashes ahead of the one it places.
constexpr int kGrowAhead = 16;

// The home slot of a hash: its top bits.
size_t SlotOf(const SeenNames& seen, uint64_t hash) {
  return static_cast<size_t>(hash >> seen.shift);
}

// A free slot of the current generation's probe run of `hash`.
NameKey& FreeSlot(SeenNames& seen, uint64_t hash) {
  const size_t mask = seen.slots.size() - 1;
  size_t i = SlotOf(seen, hash);
  while (seen.slots[i].bytes[kNameGenerationByte] == seen.generation) {
    i = (i + 1) & mask;
  }
  return seen.slots[i];
}

// A fresh table of `slot_count` slots (a power of two), all free. A large
// one is read at random all over, so it asks for huge pages before its
// pages are first touched. False, with the set as it was, when the memory
// is refused.
bool NewTable(SeenNames& seen, size_t slot_count) {
  std::vector<NameKey> table;
  try {
    table.reserve(slot_count);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const size_t bytes = slot_count * sizeof(NameKey);
  if (bytes >= 2 * kHugePageBytes) AdviseHugePages(table.data(), bytes);
  table.resize(slot_count);
  table.swap(seen.slots);
  seen.shift = 64 - std::countr_zero(slot_count);
  return true;
}

// Doubles the table and places the block's names in it again. The hashes
// run a few names ahead of the placing, and each name's slot is fetched into
// the cache while the names before it are placed.
void Grow(SeenNames& seen) {
  std::vector<NameKey> old;
  old.swap(seen.slots);
  // Past the size of a processor's own cache a table grows fourfold, so
  // that a block of very many names is placed again fewer times.
  if (!NewTable(seen, old.size() * (old.size() >= kFourfoldSlots ? 4 : 2))) {
    old.swap(seen.slots);
    seen.refused = true;
    return;
  }
  struct Pending {
    const NameKey* key;
    uint64_t hash;
  } ahead[kGrowAhead];
  int pending = 0;
  int next = 0;  // the oldest pending name
  auto place = [&](const Pending& p) { FreeSlot(seen, p.hash) = *p.key; };
  for (const NameKey& slot : old) {
    if (slot.bytes[kNameGenerationByte] != seen.generation) continue;
    Pending p{&slot, NameKeyHash(slot)};
    PrefetchSeenName(seen, p.hash);
    if (pending == kGrowAhead) {
      place(ahead[next]);
      ahead[next] = p;
      next = (next + 1) % kGrowAhead;
    } else {
      ahead[pending++] = p;
    }
  }
  for (int k = 0; k < pending; ++k) place(ahead[(next + k) % kGrowAhead]);
}

// Walks the probe run of `hash` to the slot of `marked` (`found`) or to the
// first slot free in the current generation, and gives its index.
size_t Probe(const SeenNames& seen, const NameKey& marked, uint64_t hash,
             bool& found) {
  const size_t mask = seen.slots.size() - 1;
  size_t i = SlotOf(seen, hash);
  for (;;) {
    const NameKey& slot = seen.slots[i];
    if (SameNameKey(slot, marked)) {
      found = true;
      return i;
    }
    if (slot.bytes[kNameGenerationByte] != seen.generation) return i;
    i = (i + 1) & mask;
  }
}

uint64_t Word(const NameKey& key, int k) {
  uint64_t word;
  std::memcpy(&word, key.bytes + 8 * k, sizeof word);
  return word;
}

}  // namespace

NameKey MakeNameKey(std::string_view name) {
  NameKey key;
  size_t n = name.size() < kMaxNameBytes ? name.size() : kMaxNameBytes;
  if (n) std::memcpy(key.bytes, name.data(), n);
  key.bytes[kNameLengthByte] = static_cast<unsigned char>(n);
  return key;
}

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
                seen.slots.size() * sizeof(NameKey));
    seen.generation = 1;
  }
}

void PrefetchSeenName(const SeenNames& seen, uint64_t hash) {
  if (seen.slots.empty()) return;
  __builtin_prefetch(&seen.slots[SlotOf(seen, hash)]);
}

bool FindOrAddKey(SeenNames& seen, const NameKey& key, uint64_t hash) {
  if (key.bytes[kNameLengthByte] == 0) return true;
  if (seen.slots.empty()) ResetSeenNames(seen);
  // Once refused, the set takes no more names.
  if (seen.refused) return true;
  const NameKey marked = MarkNameKey(key, seen.generation);
  bool found = false;
  const size_t i = Probe(seen, marked, hash, found);
  if (found) return true;
  if (seen.count == kMaxNames) return false;
  seen.slots[i] = marked;
  ++seen.count;
  if (static_cast<size_t>(seen.count) > MostNames(seen.slots.size())) {
    Grow(seen);
  }
  return false;
}

bool HasKey(const SeenNames& seen, const NameKey& key, uint64_t hash) {
  if (key.bytes[kNameLengthByte] == 0) return true;
  if (seen.slots.empty()) return false;
  bool found = false;
  Probe(seen, MarkNameKey(key, seen.generation), hash, found);
  return found;
}

bool FindOrAddName(SeenNames& seen, std::string_view name) {
  NameKey key = MakeNameKey(name);
  return FindOrAddKey(seen, key, NameKeyHash(key));
}

}  // namespace quill
