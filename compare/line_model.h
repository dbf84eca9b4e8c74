// How a pointlist line is seen: its kind by the first byte alone, and the
// texts and keys taken from it.
//
// A point line is a comma-separated record: its keyword field (the text
// before the first comma), its number (the second field), then the fields
// the comparison takes only as part of the whole line. Lists come in two
// forms: the keyword "Point" (or a status, "Pvt", "Hold", "Down") in each
// point line with a comment line closing each block, and the standard form,
// an empty keyword and no closing line. A node's points end at the next Boss
// line or at the list's end; a comment or an empty line among them, the
// closing one too, ends nothing. The fields of a point line are read by
// pointlist/point_fields.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "pointlist/point_fields.h"

namespace quill {

// ';' or the empty line: comment; 'B': opens a node; anything else: a point.
enum class LineKind : uint8_t { kComment, kBoss, kPoint };

// The kind of `line`, by its first byte alone.
inline LineKind KindOf(std::string_view line) {
  if (line.empty() || line[0] == ';') return LineKind::kComment;
  if (line[0] == 'B') return LineKind::kBoss;
  return LineKind::kPoint;
}

// What a node is known by: its Boss line up to its second comma (all of it
// without one), so that the fields some lists carry after the address
// (`Boss,2:5020/1,Moscow_BBS,...`) are no part of it.
std::string_view NodeKey(std::string_view boss_line);

// The NodeKey without its first five characters ("Boss,"): the address.
std::string_view NodeAddress(std::string_view boss_line);

// The order of two nodes: the byte-wise order of their NodeKeys.
int CompareNodes(std::string_view boss_line, std::string_view other);

// What the report shows of a point line: the line after its first comma
// when its keyword is "Point" or empty, the whole line for any other
// keyword, so that a status shows.
std::string_view EntryText(std::string_view point_line);

}  // namespace quill
