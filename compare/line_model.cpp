#include "compare/line_model.h"

#include "platform/byte_scan.h"
#include "platform/fixed_str.h"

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
  // The text from the seventh byte, as PieceFrom(line, 7) gives it.
  return CommaFieldNumber(line.size() > 6 ? line.substr(6) : line.substr(0, 0));
}

}  // namespace quill
