// The canonical layout of an edition, the one the comparison needs, made in
// memory for editions kept in another order (the ANYORDER keyword).
#pragma once

#include <cstdint>
#include <vector>

#include "compare/edition_check.h"
#include "count/count_pass.h"
#include "platform/held_lines.h"
#include "platform/line_window.h"
#include "platform/text_file.h"

namespace quill {

// How holding a list in memory ended.
enum class HoldEnd : uint8_t {
  kHeld,
  kCannotHold,  // too large, or the system refused the memory
};

// What putting one edition into canonical order found.
struct CanonicalResult {
  HoldEnd end = HoldEnd::kCannotHold;
  // What the edition checks met in the list as it was read.
  ProblemCounts problems;
  ListCounts counts;  // of the list's lines, as they were read
};

// One node block of a held edition: its Boss line and its point lines, a
// range of CanonicalEdition::points, and where its lines lie in the file.
struct CanonicalBlock {
  uint32_t boss = 0;
  uint32_t begin = 0;
  uint32_t end = 0;
  bool points_in_order = true;
  int64_t first_byte = 0;  // of the Boss line, in the file
  int64_t past_end = 0;    // past the last byte of its last point line
};

// An edition held in memory in canonical order, and how far a text file
// reading it has come. The heading and the Boss lines are held; the point
// lines are held too for a file that cannot be read again, and otherwise
// read again from the file by their places.
struct CanonicalEdition {
  HeldLines lines;       // the held lines, by number
  uint32_t heading = 0;  // the lines before the first Boss line
  std::vector<CanonicalBlock> blocks;
  // Per point line, block by block and in each block in canonical order
  // (numbers ascending, equal ones in file order), its number among the
  // held lines, or, read again, its LinePlace.
  std::vector<uint64_t> points;
  LineWindow window;  // opened when the point lines are read again
  // The next line to give: the heading's lines, then block by block its
  // Boss line (while `at_boss`), its points, its ";".
  uint32_t next_heading = 0;
  size_t next_block = 0;
  uint32_t next_point = 0;
  bool at_boss = true;
};

// Reads `list` from where it stands to its end into `edition`, holding at
// most `limit` bytes (as HoldLines counts them), checks each line against
// the layout the comparison needs as the comparison would (nodes and points
// out of order summed up in one note on standard error), and opens
// `canonical` for
// reading its canonical layout from memory, as long as `edition` lives. The
// layout: the lines before the first Boss line as they are; the node blocks
// in byte-wise order of their addresses (CompareNodes), equal ones in file
// order; each
// block its Boss line, its point lines in order of PointNumber, equal
// numbers in file order, and one ";" line, all ended by CR LF. Comment
// lines inside the blocks are dropped. When the edition cannot be held,
// `canonical` is left closed and `edition` empty. Without `check_lines`
// the lines are not checked (a list that is the same file as one checked).
// The lines are counted, in the order of the file, as `counting` says.
CanonicalResult OpenCanonicalEdition(TextFile& list, CanonicalEdition& edition,
                                     TextFile& canonical, uint64_t limit,
                                     bool check_lines = true,
                                     const ListCounting& counting = {});

}  // namespace quill
