// The counting pass: nodes, points and real points of one pointlist.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/fixed_str.h"
#include "platform/text_file.h"
#include "report/seen_names.h"

namespace quill {

// What one pass over a list found.
struct ListCounts {
  bool opened = true;       // false: the list could not be opened again
  int32_t nodes = 0;        // Boss lines
  int32_t points = 0;       // lines that begin with 'P'
  int32_t real_points = 0;  // distinct sysop names per net block
};

// The net of a Boss line: between the first ':' and the first '/'; from the
// start to the first '/' when there is no ':'; else empty.
std::string_view NetText(std::string_view boss_line);

// The fifth comma-separated field of a point line, as it stands; empty
// unless a fifth comma closes it.
std::string_view SysopField(std::string_view point_line);

// The key of a point line's sysop name: its fifth field, cut to 30 bytes and
// upper-cased in its ASCII letters.
NameKey SysopNameKey(const Str255& point_line);

// Reads `list` again from its first line and counts it. `not_points` holds
// the NOTPOINT names, upper-cased and cut to 30 bytes; `seen` is working
// space. When the list cannot be opened again, nothing is read and `opened`
// is false.
ListCounts CountPointlist(TextFile& list, const std::vector<Str30>& not_points,
                          SeenNames& seen);

}  // namespace quill
