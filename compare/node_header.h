// Node headers of the change report: the Boss line as read, or "Boss,"
// followed by the node's line from the sysop list, which is read forward
// only.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// The sysop list as the header lookup reads it; `list` is null when no
// sysop list is configured.
struct SysopLookup {
  TextFile* list = nullptr;
  Str255 line;             // the sysop-list line read last
  int32_t lines_read = 0;  // lines of the sysop list read so far
};

// The text of a sysop-list line before its first space; empty when the line
// has no space or begins with one.
std::string_view SysopKey(std::string_view sysop_line);

// Writes the header of `boss_line` with its line end: "Boss," and the node's
// sysop-list line, cut to 255 bytes; the Boss line as read when no sysop list
// is configured or the line has no address. Returns false, having written
// nothing, when the sysop list ran out before the node's line; standard
// error then says which node's line was looked for.
bool WriteNodeHeader(TextFile& report, SysopLookup& sysop,
                     std::string_view boss_line);

}  // namespace quill
