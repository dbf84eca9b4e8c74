// What kind a pointlist line is, by its first byte alone.
//
// A point line is a comma-separated record: its keyword field (the text
// before the first comma), its number (the second field), then the fields
// the comparison takes only as part of the whole line. Lists come in two
// forms: the keyword "Point" (or a status, "Pvt", "Hold", "Down") in each
// point line with a comment line closing each block, and the standard form,
// an empty keyword and no closing line. A node's points end at the next Boss
// line or at the list's end; a comment or an empty line among them, the
// closing one too, ends nothing. The fields of a point line are read by
// pointlist/point_fields.h, those of a Boss line by pointlist/boss_line.h.
#pragma once

#include <cstdint>
#include <string_view>

namespace quill {

// ';' or the empty line: comment; 'B': opens a node; anything else: a point.
enum class LineKind : uint8_t { kComment, kBoss, kPoint };

// The first byte of a Boss line, by which a node opens.
inline constexpr char kBossByte = 'B';

// Whether `line` is a Boss line: KindOf(line) == LineKind::kBoss.
inline bool IsBossLine(std::string_view line) {
  return !line.empty() && line[0] == kBossByte;
}

// The kind of `line`, by its first byte alone.
inline LineKind KindOf(std::string_view line) {
  if (line.empty() || line[0] == ';') return LineKind::kComment;
  if (line[0] == kBossByte) return LineKind::kBoss;
  return LineKind::kPoint;
}

}  // namespace quill
