#include "compare/line_model.h"

#include "platform/fixed_str.h"
#include "platform/numbers.h"

namespace quill {

LineKind KindOf(std::string_view line) {
  if (line.empty() || line[0] == ';') return LineKind::kComment;
  if (line[0] == 'B') return LineKind::kBoss;
  return LineKind::kPoint;
}

bool IsPointComment(std::string_view line) {
  return KindOf(line) == LineKind::kComment && Find(";Point", line) != 0;
}

std::string_view NodeAddress(std::string_view boss_line) {
  return PieceFrom(boss_line, 6);
}

std::string_view EntryText(std::string_view point_line) {
  return PieceFrom(point_line, 7);
}

int32_t PointNumber(std::string_view line) {
  std::string_view rest = PieceFrom(line, 7);
  // The number is short: a plain scan beats a library search here.
  size_t comma = 0;
  while (comma < rest.size() && rest[comma] != ',') ++comma;
  return ParseInteger(rest.substr(0, comma));
}

}  // namespace quill
