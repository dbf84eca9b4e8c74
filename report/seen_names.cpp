#include "report/seen_names.h"

#include <bit>
#include <cstring>

namespace quill {
namespace {

constexpr size_t kMaxNameBytes = sizeof(SeenSlot::bytes);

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

bool Holds(const SeenSlot& slot, std::string_view name) {
  return slot.len == name.size() &&
         std::memcmp(slot.bytes, name.data(), name.size()) == 0;
}

// Places `name` in the first free slot of its probe run; the caller knows
// it is not there yet.
void Place(std::vector<SeenSlot>& slots, uint32_t generation,
           std::string_view name) {
  size_t mask = slots.size() - 1;
  size_t i = SlotOf(HashName(name), slots.size());
  while (slots[i].generation == generation) i = (i + 1) & mask;
  SeenSlot& slot = slots[i];
  slot.generation = generation;
  slot.len = static_cast<uint8_t>(name.size());
  if (!name.empty()) std::memcpy(slot.bytes, name.data(), name.size());
}

// Doubles the table, keeping the names of the current generation.
void Grow(SeenNames& seen) {
  std::vector<SeenSlot> bigger(seen.slots.size() * 2);
  for (const SeenSlot& slot : seen.slots) {
    if (slot.generation == seen.generation) {
      Place(bigger, 1, std::string_view(slot.bytes, slot.len));
    }
  }
  seen.slots.swap(bigger);
  seen.generation = 1;
}

}  // namespace

void ResetSeenNames(SeenNames& seen) {
  seen.count = 0;
  if (seen.slots.empty()) {
    seen.slots.resize(kSeenNamesInitialSlots);
    seen.generation = 1;
    return;
  }
  if (seen.generation == UINT32_MAX) {
    // Every generation number has been used: clear the slots once.
    for (SeenSlot& slot : seen.slots) slot.generation = 0;
    seen.generation = 1;
    return;
  }
  ++seen.generation;
}

bool FindOrAddName(SeenNames& seen, std::string_view name) {
  if (name.empty()) return true;
  if (name.size() > kMaxNameBytes) name = name.substr(0, kMaxNameBytes);
  if (seen.slots.empty()) ResetSeenNames(seen);

  size_t mask = seen.slots.size() - 1;
  size_t i = SlotOf(HashName(name), seen.slots.size());
  while (seen.slots[i].generation == seen.generation) {
    if (Holds(seen.slots[i], name)) return true;
    i = (i + 1) & mask;
  }
  if (static_cast<size_t>(seen.count + 1) * 2 > seen.slots.size()) {
    Grow(seen);
    Place(seen.slots, seen.generation, name);
  } else {
    SeenSlot& slot = seen.slots[i];
    slot.generation = seen.generation;
    slot.len = static_cast<uint8_t>(name.size());
    std::memcpy(slot.bytes, name.data(), name.size());
  }
  ++seen.count;
  return false;
}

}  // namespace quill
