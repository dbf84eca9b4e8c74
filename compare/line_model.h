// How a pointlist line is seen: its kind by the first byte alone, and the
// texts and keys taken from it.
//
// A point line is a comma-separated record: its keyword field (the text
// before the first comma), its number (the second field), then the fields
// the comparison takes only as part of the whole line. Lists come in two
// forms: the keyword "Point" (or a status, "Pvt", "Hold", "Down") in each
// point line with a comment line closing each block, and the standard form,
// an empty keyword and no closing line; a Boss line closes the block before
// it in either.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"

namespace quill {

// ';' or the empty line: comment; 'B': opens a node; anything else: a point.
enum class LineKind : uint8_t { kComment, kBoss, kPoint };

// The kind of `line`, by its first byte alone.
inline LineKind KindOf(std::string_view line) {
  if (line.empty() || line[0] == ';') return LineKind::kComment;
  if (line[0] == 'B') return LineKind::kBoss;
  return LineKind::kPoint;
}

// A comment line that contains ";Point" anywhere; passed over inside a node.
bool IsPointComment(std::string_view line);

// A Boss line without its first five characters ("Boss,").
std::string_view NodeAddress(std::string_view boss_line);

// The keywords a point line's first field can hold, ASCII case ignored:
// "Point", the statuses "Pvt", "Hold" and "Down", nothing (the standard
// form), or any other text.
enum class PointKeyword : uint8_t {
  kPoint,
  kEmpty,
  kPvt,
  kHold,
  kDown,
  kOther
};

// The text before the first comma of `line`, all of it without one.
std::string_view KeywordField(std::string_view line);

// Which keyword `line`'s keyword field is.
PointKeyword KeywordOf(std::string_view line);

// What the report shows of a point line: the line after its first comma
// when its keyword is "Point" or empty, the whole line for any other
// keyword, so that a status shows.
std::string_view EntryText(std::string_view point_line);

// The second field, between the first and the second comma (to the end of
// the line without a second one), read by ParseInteger; 0 when it does not
// parse or the line has no comma. The plain way: a walk to the first comma.
int32_t PointNumberPlain(std::string_view line);

// PointNumberPlain, with the common "Point," line read without the walk.
inline int32_t PointNumber(std::string_view line) {
  if (line.size() > 6 && std::memcmp(line.data(), "Point,", 6) == 0) {
    return CommaFieldNumber(line.substr(6));
  }
  return PointNumberPlain(line);
}

// A point line the counting pass counts as a point, the plain way: one
// whose first byte is 'P', or whose keyword is "Hold", "Down" or empty.
bool CountsAsPointPlain(std::string_view line);

// CountsAsPointPlain, with the first byte deciding all but the keywords
// that begin with 'H' or 'D' (either case).
inline bool CountsAsPoint(std::string_view line) {
  if (line.empty()) return false;
  const char first = line[0];
  if (first == 'P' || first == ',') return true;
  const char lower = static_cast<char>(first | 0x20);
  if (lower != 'h' && lower != 'd') return false;
  return CountsAsPointPlain(line);
}

}  // namespace quill
