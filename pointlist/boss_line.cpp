/*
 * Both the address and the order of two nodes are taken from the key, so text after the second
 * comma changes neither.
 */
#include "pointlist/boss_line.h"

#include "platform/fixed_str.h"

namespace quill {

std::string_view NodeKey(std::string_view boss_line) {
  const size_t first = boss_line.find(',');
  if (first == std::string_view::npos) return boss_line;
  return boss_line.substr(0, boss_line.find(',', first + 1));
}

std::string_view NodeAddress(std::string_view boss_line) {
  return PieceFrom(NodeKey(boss_line), 6);
}

int CompareNodes(std::string_view boss_line, std::string_view other) {
  return Compare(NodeKey(boss_line), NodeKey(other));
}

// Positions count from 1, and 0 means not found: in `Boss,2:5020/100` the colon is 7 and the slash
// 12, so four bytes from 8 give "5020".
std::string_view NetText(std::string_view boss_line) {
  int colon = Find(":", boss_line);
  int slash = Find("/", boss_line);
  if (slash == 0) return {};
  if (colon == 0) return Piece(boss_line, 1, slash - 1);
  if (slash < colon) return {};
  return Piece(boss_line, colon + 1, slash - colon - 1);
}

}  // namespace quill
