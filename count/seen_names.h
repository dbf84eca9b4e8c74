// The sysop names already counted in the current net block: a hash set of
// names of at most 30 bytes, emptied at every new block.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pointlist/sysop_name.h"

namespace quill {

// Open addressing with linear probing over a power-of-two table of slots,
// at most three quarters full while it is small and half full once it is
// large; a slot holds the top half of a name's hash and the place of its key
// in `keys`, where the block's keys stand in the order they came. The table
// grows twofold, or fourfold once it is larger than a processor's own cache,
// and is placed again from the keys. A slot belongs to the current block when
// its generation byte is the set's; a new block only moves the generation on,
// so emptying costs nothing. A table grown large for one block is given back
// at the next; the keys' memory is kept for the blocks that follow.
struct SeenNameSlot {
  uint32_t hash = 0;  // the top 32 bits of the name's NameKeyHash
  uint32_t mark = 0;  // generation << 24 | the key's place in `keys`
};

// Pieces of the block's keys: piece 0 holds keys 0 to 1023, piece p > 0
// the keys from 1024 << (p - 1) to twice that, so none is ever moved.
inline constexpr int kSeenNameKeyPieces = 15;

struct SeenNames {
  std::vector<SeenNameSlot> slots;
  std::vector<NameKey> keys[kSeenNameKeyPieces];  // each reserved to its size
  int shift = 32;          // 32 minus log2 of the slots: the top bits place
  int32_t count = 0;       // names stored in the current block
  uint8_t generation = 0;  // the current block's mark, 1 to 255
  // The memory for a table was refused: the set takes no more names, and
  // what it answers counts nothing. Cleared only by hand.
  bool refused = false;
};

// Slots of a new table.
inline constexpr int kSeenNamesInitialSlots = 1024;

// The hash by which the set places a key: the four words of the key, each
// multiplied on its own, folded together; the generation byte plays no part.
uint64_t NameKeyHash(const NameKey& key);

// Empties the set for a new net block; allocates the table on first use
// (`refused` tells when it could not).
void ResetSeenNames(SeenNames& seen);

// Asks the cache for the slot where the lookup of a key of `hash` begins,
// so that a lookup made a little later does not wait for memory.
void PrefetchSeenName(const SeenNames& seen, uint64_t hash);

// True when the name of `key` (whose NameKeyHash is `hash`) is in the set;
// otherwise stores it and returns false. The empty name is always found,
// and every name once the set is `refused`; a table that cannot grow makes
// it refused.
bool FindOrAddKey(SeenNames& seen, const NameKey& key, uint64_t hash);

// True when the name of `key` (whose NameKeyHash is `hash`) is in the set,
// which it leaves as it is. The empty name is always found.
bool HasKey(const SeenNames& seen, const NameKey& key, uint64_t hash);

// The key stored `index`-th (0 to count - 1) in the current block, as it
// came, with generation byte 0.
const NameKey& StoredKey(const SeenNames& seen, int32_t index);

// FindOrAddKey for a name as text, taken by its first 30 bytes.
bool FindOrAddName(SeenNames& seen, std::string_view name);

}  // namespace quill
