// The sysop names already counted in the current net block: a hash set of
// names of at most 30 bytes, emptied at every new block.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/fixed_str.h"

namespace quill {

// One place of the table; it holds a name of the current block only when
// its generation is the table's.
struct SeenSlot {
  uint32_t generation = 0;  // 0: never used
  uint32_t entry = 0;  // index into SeenNames::names, 8 bits of hash on top
};

// Open addressing with linear probing over a power-of-two table of small
// slots; the names themselves lie in the order met in `names`. Each block
// uses only the first `active` slots, starting small so that an ordinary
// block stays in the fastest cache; when they are half full the block moves
// to twice as many under a new generation. A new block only moves the
// generation on, so emptying costs nothing. The vectors grow only when a
// block brings more names than any before.
struct SeenNames {
  std::vector<SeenSlot> slots;
  std::vector<Str30> names;  // entries 0 to count - 1 are the block's
  uint32_t generation = 1;   // names of older generations are gone
  int32_t count = 0;         // names stored in the current block
  uint32_t active = 0;       // slots the current block uses, a power of two
};

// Slots a block uses before its first growth.
inline constexpr int kSeenNamesInitialSlots = 4096;

// Empties the set for a new net block; allocates the table on first use.
void ResetSeenNames(SeenNames& seen);

// True when `name` (taken by its first 30 bytes) is in the set; otherwise
// stores it and returns false. The empty name is always found.
bool FindOrAddName(SeenNames& seen, std::string_view name);

// The hash by which the set places `name` (taken by its first 30 bytes).
uint64_t SeenNameHash(std::string_view name);

// Asks the cache for the slot where the lookup of a name of `hash` begins,
// so that a lookup made a little later does not wait for memory.
void PrefetchSeenName(const SeenNames& seen, uint64_t hash);

// FindOrAddName for a name whose SeenNameHash is already known.
bool FindOrAddHashedName(SeenNames& seen, std::string_view name, uint64_t hash);

}  // namespace quill
