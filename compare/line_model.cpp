/*
 * Cuts keys and texts out of list lines as views, copying nothing, so a result is valid only while
 * the line's bytes are.
 */
#include "compare/line_model.h"

#include "platform/fixed_str.h"

namespace quill {

std::string_view NodeKey(std::string_view boss_line) {
  const size_t first = boss_line.find(',');
  if (first == std::string_view::npos) return boss_line;
  return boss_line.substr(0, boss_line.find(',', first + 1));
}

std::string_view NodeAddress(std::string_view boss_line) {
  // Positions count from one, so 6 is the character after "Boss,".
  return PieceFrom(NodeKey(boss_line), 6);
}

int CompareNodes(std::string_view boss_line, std::string_view other) {
  return Compare(NodeKey(boss_line), NodeKey(other));
}

std::string_view EntryText(std::string_view point_line) {
  const PointKeyword keyword = KeywordOf(point_line);
  if (keyword != PointKeyword::kPoint && keyword != PointKeyword::kEmpty) {
    return point_line;
  }
  const size_t field = KeywordField(point_line).size();
  // A bare "Point" has no comma to step over and gives an empty text.
  return field < point_line.size() ? point_line.substr(field + 1)
                                   : std::string_view{};
}

}  // namespace quill
