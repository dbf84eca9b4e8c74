#include "report/statistics.h"

#include <bit>
#include <cstdint>
#include <cstring>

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
  const char* p = point_line.data();
  const size_t n = point_line.size();
  int commas = 0;
  size_t start = 0;
  // True at the fifth comma; the field then runs from `start` to `at`.
  auto at_comma = [&](size_t at) {
    ++commas;
    if (commas == 4) start = at + 1;
    return commas == 5;
  };
  // Eight bytes at a time: a word with the high bit set in each comma byte,
  // so that only words holding commas take the slower steps.
  constexpr uint64_t kCommas = 0x2C2C2C2C2C2C2C2Cull;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
      word = __builtin_bswap64(word);
    }
    uint64_t x = word ^ kCommas;
    uint64_t found = ~(((x & kLow7) + kLow7) | x) & ~kLow7;
    while (found != 0) {
      size_t at = i + static_cast<size_t>(std::countr_zero(found) >> 3);
      found &= found - 1;
      if (at_comma(at)) return point_line.substr(start, at - start);
    }
  }
  for (; i < n; ++i) {
    if (p[i] == ',' && at_comma(i)) return point_line.substr(start, i - start);
  }
  return {};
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
      // Cut to 30 bytes and upper-cased in one pass.
      std::string_view field = SysopField(line.view());
      Str30 name;
      name.len = static_cast<uint8_t>(
          field.size() < Str30::kCapacity ? field.size() : Str30::kCapacity);
      for (int i = 0; i < name.len; ++i) {
        name.bytes[i] = UpperCaseByte(field[i]);
      }
      if (!IsNotPoint(not_points, name.view()) &&
          !FindOrAddName(seen, name.view())) {
        ++counts.real_points;
      }
    }
  }
  return counts;
}

}  // namespace quill
