#include "compare/line_model.h"

#include "platform/fixed_str.h"

namespace quill {

std::string_view NodeAddress(std::string_view boss_line) {
  return PieceFrom(boss_line, 6);
}

std::string_view EntryText(std::string_view point_line) {
  const PointKeyword keyword = KeywordOf(point_line);
  if (keyword != PointKeyword::kPoint && keyword != PointKeyword::kEmpty) {
    return point_line;
  }
  const size_t field = KeywordField(point_line).size();
  return field < point_line.size() ? point_line.substr(field + 1)
                                   : std::string_view{};
}

}  // namespace quill
