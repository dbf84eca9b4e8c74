#include "compare/line_model.h"

#include "platform/fixed_str.h"
#include "platform/numbers.h"

namespace quill {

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
  // The common number: one to nine digits from the seventh byte, then a
  // comma; what ParseInteger makes of such a text, read at once.
  if (line.size() > 7) {
    const char* p = line.data() + 6;
    const size_t size = line.size() - 6;
    int32_t value = 0;
    size_t i = 0;
    for (; i < size && i < 9 && p[i] >= '0' && p[i] <= '9'; ++i) {
      value = value * 10 + (p[i] - '0');
    }
    if (i > 0 && i < size && p[i] == ',') return value;
  }
  std::string_view rest = PieceFrom(line, 7);
  // The number is short: a plain scan beats a library search here.
  size_t comma = 0;
  while (comma < rest.size() && rest[comma] != ',') ++comma;
  return ParseInteger(rest.substr(0, comma));
}

}  // namespace quill
