#include "report/seen_names.h"

#include <bit>
#include <cstring>

namespace quill {
namespace {

constexpr size_t kMaxNameBytes = Str30::kCapacity;
// A slot's entry: the name's index in its low bits, hash bits above.
constexpr int kIndexBits = 24;
constexpr uint32_t kIndexMask = (uint32_t{1} << kIndexBits) - 1;
// Names one block can hold; further new names of the block are counted
// every time they are met (a block of sixteen million points).
constexpr int32_t kMaxNames = static_cast<int32_t>(kIndexMask) + 1;

// Mixes one word into the hash.
uint64_t Mix(uint64_t h, uint64_t word) {
  h = (h ^ word) * 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 32);
}

uint64_t Load8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

uint32_t Load4(const char* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

// The name read eight bytes at a time (the last word overlapping the one
// before it; short names by overlapping smaller pieces) and its length mixed
// together, then a multiply that spreads the bits to the top, which pick the
// slot. Only the name's own bytes are read.
uint64_t HashName(std::string_view name) {
  const char* p = name.data();
  const size_t n = name.size();
  uint64_t h = n * 0x9E3779B97F4A7C15ull;
  if (n >= 8) {
    for (size_t i = 0; i + 8 < n; i += 8) h = Mix(h, Load8(p + i));
    h = Mix(h, Load8(p + n - 8));
  } else if (n >= 4) {
    h = Mix(h, Load4(p) | uint64_t{Load4(p + n - 4)} << 32);
  } else if (n > 0) {
    auto byte = [&](size_t i) { return uint64_t{static_cast<uint8_t>(p[i])}; };
    h = Mix(h, byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
  }
  return h * 0x9E3779B97F4A7C15ull;
}

// The home slot of a hash in a table of `slot_count` (a power of two, at
// least 2) slots: the top bits of the hash.
size_t SlotOf(uint64_t hash, size_t slot_count) {
  return static_cast<size_t>(hash >> (64 - std::countr_zero(slot_count)));
}

// The bits of a hash that a slot keeps beside the index, to pass over most
// other names without reading them: bits 32 to 39, apart from the top bits
// that pick the slot.
uint32_t TagOf(uint64_t hash) {
  return static_cast<uint32_t>(hash >> 8) & ~kIndexMask;
}

// Places the entry of a name with `hash` in the first free slot of its probe
// run among the active slots; the caller knows the name is not there yet.
void Place(SeenNames& seen, uint64_t hash, uint32_t index) {
  size_t mask = seen.active - 1;
  size_t i = SlotOf(hash, seen.active);
  while (seen.slots[i].generation == seen.generation) i = (i + 1) & mask;
  seen.slots[i].generation = seen.generation;
  seen.slots[i].entry = TagOf(hash) | index;
}

// Moves the generation on, which empties every slot.
void NextGeneration(SeenNames& seen) {
  if (seen.generation == UINT32_MAX) {
    // Every generation number has been used: clear the slots once.
    for (SeenSlot& slot : seen.slots) slot.generation = 0;
    seen.generation = 1;
    return;
  }
  ++seen.generation;
}

// Doubles the active slots and places the block's names there again. The
// hashes run a few names ahead of the placing, and each name's slot is
// fetched into the cache while the names before it are placed.
void Grow(SeenNames& seen) {
  seen.active *= 2;
  if (seen.active > seen.slots.size()) seen.slots.resize(seen.active);
  NextGeneration(seen);
  constexpr int32_t kAhead = 16;
  uint64_t ahead[kAhead];
  auto hash_ahead = [&](int32_t k) {
    uint64_t hash = HashName(seen.names[static_cast<size_t>(k)].view());
    __builtin_prefetch(&seen.slots[SlotOf(hash, seen.active)], 1);
    ahead[k % kAhead] = hash;
  };
  for (int32_t k = 0; k < kAhead && k < seen.count; ++k) hash_ahead(k);
  for (int32_t k = 0; k < seen.count; ++k) {
    uint64_t hash = ahead[k % kAhead];
    if (k + kAhead < seen.count) hash_ahead(k + kAhead);
    Place(seen, hash, static_cast<uint32_t>(k));
  }
}

}  // namespace

void ResetSeenNames(SeenNames& seen) {
  seen.count = 0;
  seen.active = kSeenNamesInitialSlots;
  if (seen.slots.empty()) {
    seen.slots.resize(kSeenNamesInitialSlots);
    seen.generation = 1;
    return;
  }
  NextGeneration(seen);
}

bool FindOrAddName(SeenNames& seen, std::string_view name) {
  return FindOrAddHashedName(seen, name, SeenNameHash(name));
}

uint64_t SeenNameHash(std::string_view name) {
  return HashName(name.substr(0, kMaxNameBytes));
}

void PrefetchSeenName(const SeenNames& seen, uint64_t hash) {
  if (seen.active == 0) return;
  __builtin_prefetch(&seen.slots[SlotOf(hash, seen.active)]);
}

bool FindOrAddHashedName(SeenNames& seen, std::string_view name,
                         uint64_t hash) {
  if (name.empty()) return true;
  if (name.size() > kMaxNameBytes) name = name.substr(0, kMaxNameBytes);
  if (seen.slots.empty()) ResetSeenNames(seen);

  const uint32_t tag = TagOf(hash);
  size_t mask = seen.active - 1;
  size_t i = SlotOf(hash, seen.active);
  while (seen.slots[i].generation == seen.generation) {
    uint32_t entry = seen.slots[i].entry;
    if ((entry & ~kIndexMask) == tag &&
        seen.names[entry & kIndexMask].view() == name) {
      return true;
    }
    i = (i + 1) & mask;
  }
  if (seen.count == kMaxNames) return false;

  const auto index = static_cast<uint32_t>(seen.count);
  if (index < seen.names.size()) {
    Assign(seen.names[index], name);
  } else {
    seen.names.push_back(MakeStr<30>(name));
  }
  if (static_cast<size_t>(seen.count + 1) * 2 > seen.active) {
    Grow(seen);
    Place(seen, hash, index);
  } else {
    seen.slots[i].generation = seen.generation;
    seen.slots[i].entry = tag | index;
  }
  ++seen.count;
  return false;
}

}  // namespace quill
