// The canonical layout of an edition, the one the comparison needs, made in
// memory for editions kept in another order (the ANYORDER keyword).
#pragma once

#include <cstdint>

#include "platform/text_file.h"

namespace quill {

// What putting one edition into canonical order found.
struct CanonicalResult {
  bool held = false;                // false: too large to hold in memory
  int64_t nodes_out_of_order = 0;   // Boss lines below the Boss line before
  int64_t points_out_of_order = 0;  // points numbered below the one before
                                    // them in their node
};

// Reads `list` from where it stands to its end, holding at most `limit`
// bytes (as HoldLines counts them), and writes its canonical layout to
// `canonical`, a new file in memory, then opens that for reading from its
// start. The layout: the lines before the first Boss line as they are; the
// node blocks in byte-wise order of their Boss lines, equal ones in file
// order; each block its Boss line, its point lines in order of PointNumber,
// equal numbers in file order, and one ";" line. Comment lines inside the
// blocks are dropped. When the edition cannot be held, `canonical` is left
// closed and no error pending.
CanonicalResult WriteCanonicalEdition(TextFile& list, TextFile& canonical,
                                      uint64_t limit);

}  // namespace quill
