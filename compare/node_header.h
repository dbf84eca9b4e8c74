// Node headers of the change report: the Boss line as read, or "Boss,"
// followed by the node's line from the sysop list, which is read forward
// only, or looked up by key in the sysop list held in memory.
#pragma once

#include <cstdint>
#include <string_view>

#include "compare/sysop_table.h"
#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// The sysop list as the header lookup reads it; `list` is null when no
// sysop list is configured.
struct SysopLookup {
  TextFile* list = nullptr;
  Str255 line;             // the sysop-list line read last
  int32_t lines_read = 0;  // lines of the sysop list read so far
  // Set: the list was read into this table, and each header takes the first
  // line with its key, whatever the order.
  const SysopTable* table = nullptr;
};

// Writes the header of `boss_line` with its line end: "Boss," and the node's
// sysop-list line, cut to 255 bytes; the Boss line as read when no sysop list
// is configured or the line has no address. Returns false, having written
// nothing, when the sysop list ran out before the node's line, or when the
// table has no line for it; standard error then says which node's line was
// looked for.
bool WriteNodeHeader(TextFile& report, SysopLookup& sysop,
                     std::string_view boss_line);

}  // namespace quill
