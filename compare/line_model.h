// How a pointlist line is seen: its kind by the first byte alone, and the
// texts and keys taken from it.
#pragma once

#include <cstdint>
#include <string_view>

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

// A point line without its first six characters ("Point,").
std::string_view EntryText(std::string_view point_line);

// The text from the seventh byte up to the next comma, read by
// ParseInteger; 0 when it does not parse.
int32_t PointNumber(std::string_view line);

}  // namespace quill
