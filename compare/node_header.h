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
  // The last lookup found no line for this node's address (not when a
  // failed read ended the list), after `missing_after` lines read.
  bool missing = false;
  Str255 missing_address;
  int32_t missing_after = 0;
};

// Writes the header of `boss_line` with its line end: "Boss," and the node's
// sysop-list line, cut to 255 bytes; the Boss line as read when no sysop list
// is configured or the line has no address. Returns false, having written
// nothing, when the sysop list ran out before the node's line, or when the
// table has no line for it; `sysop` then keeps which node's line was
// looked for, for NoteNoSysopLine.
bool WriteNodeHeader(TextFile& report, SysopLookup& sysop,
                     std::string_view boss_line);

// Says on standard error which node's line the sysop list lacked, if a
// lookup found none. `disordered` names a list whose nodes were out of
// order, which the list read forward cannot follow: the note then says
// first that this is the likely cause and what to do.
void NoteNoSysopLine(const SysopLookup& sysop, std::string_view disordered);

}  // namespace quill
