#include "report/statistics.h"

namespace quill {
namespace {

// The net of the lines in front of the first Boss line.
constexpr std::string_view kStartNet = "9999";

bool IsNotPoint(const std::vector<Str30>& not_points, std::string_view name) {
  for (const Str30& entry : not_points) {
    if (entry.view() == name) return true;
  }
  return false;
}

}  // namespace

std::string_view NetText(std::string_view boss_line) {
  int colon = Find(":", boss_line);
  int slash = Find("/", boss_line);
  if (slash == 0) return {};
  if (colon == 0) return Piece(boss_line, 1, slash - 1);
  if (slash < colon) return {};
  return Piece(boss_line, colon + 1, slash - colon - 1);
}

std::string_view SysopField(std::string_view point_line) {
  size_t start = 0;
  for (int comma = 0; comma < 4; ++comma) {
    size_t at = point_line.find(',', start);
    if (at == std::string_view::npos) return {};
    start = at + 1;
  }
  size_t end = point_line.find(',', start);
  if (end == std::string_view::npos) return {};
  return point_line.substr(start, end - start);
}

ListCounts CountPointlist(TextFile& list, const std::vector<Str30>& not_points,
                          SeenNames& seen) {
  ListCounts counts;
  ReopenForReading(list);
  if (list.state != FileState::kReading) {
    counts.opened = false;
    return counts;
  }
  Str255 current_net = MakeStr(kStartNet);
  ResetSeenNames(seen);
  Str255 line;
  while (!AtEndOfFile(list)) {
    ReadLine(list, line);
    // Comments, empty lines and point lines not beginning with 'P' count
    // nothing.
    if (line.first() == 'B') {
      ++counts.nodes;
      std::string_view net = NetText(line.view());
      if (net != current_net.view()) {
        Assign(current_net, net);
        ResetSeenNames(seen);
      }
    } else if (line.first() == 'P') {
      ++counts.points;
      Str30 name = MakeStr<30>(SysopField(line.view()));
      UpperCaseAscii(name);
      if (!IsNotPoint(not_points, name.view()) &&
          !FindOrAddName(seen, name.view())) {
        ++counts.real_points;
      }
    }
  }
  return counts;
}

}  // namespace quill
