#include "compare/node_header.h"

#include "compare/line_model.h"
#include "report/report_texts.h"

namespace quill {

namespace {

// Reads the next sysop-list line; false when the list has run out.
bool ReadSysopLine(SysopLookup& sysop) {
  if (AtEndOfFile(*sysop.list)) return false;
  ReadLine(*sysop.list, sysop.line);
  return true;
}

// Puts the node's sysop-list line for `address` into sysop.line: from the
// table, or reading the list forward from where it stands. False when there
// is none.
bool TakeSysopLine(SysopLookup& sysop, std::string_view address) {
  if (sysop.table != nullptr) {
    std::string_view line = FindSysopLine(*sysop.table, address);
    Assign(sysop.line, line);
    return !line.empty();
  }
  if (!ReadSysopLine(sysop)) return false;
  while (Compare(SysopKey(sysop.line.view()), address) != 0) {
    if (!ReadSysopLine(sysop)) return false;
  }
  return true;
}

}  // namespace

bool WriteNodeHeader(TextFile& report, SysopLookup& sysop,
                     std::string_view boss_line) {
  std::string_view address = NodeAddress(boss_line);
  // A node without an address has no sysop-list line: its Boss line stands
  // as read, and no line of the list is spent on it.
  if (sysop.list == nullptr || address.empty()) {
    WriteText(report, boss_line);
    WriteLineEnd(report);
    return true;
  }
  if (!TakeSysopLine(sysop, address)) return false;
  Str255 header = MakeStr(kBossPrefix);
  Append(header, sysop.line.view());
  WriteText(report, header.view());
  WriteLineEnd(report);
  return true;
}

}  // namespace quill
