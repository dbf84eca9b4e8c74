// The sysop names already counted in the current net block: a hash set of
// names of at most 30 bytes, emptied at every new block.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quill {

// One place of the table; it holds a name of the current block only when
// its generation is the table's.
struct SeenSlot {
  uint32_t generation = 0;  // 0: never used
  uint8_t len = 0;
  char bytes[30];
};

// Open addressing with linear probing over a power-of-two table. A new
// block only moves the generation on, so emptying costs nothing; the table
// doubles when it is half full, which is the only allocation after the
// first reset.
struct SeenNames {
  std::vector<SeenSlot> slots;
  uint32_t generation = 1;  // names of older generations are gone
  int32_t count = 0;        // names stored in the current block
};

// Slots of a table before its first growth.
inline constexpr int kSeenNamesInitialSlots = 1024;

// Empties the set for a new net block; allocates the table on first use.
void ResetSeenNames(SeenNames& seen);

// True when `name` (taken by its first 30 bytes) is in the set; otherwise
// stores it and returns false. The empty name is always found.
bool FindOrAddName(SeenNames& seen, std::string_view name);

}  // namespace quill
