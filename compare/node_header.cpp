#include "compare/node_header.h"

#include "platform/diagnostics.h"
#include "pointlist/boss_line.h"
#include "report/report_texts.h"

namespace quill {

namespace {

// Reads the next sysop-list line; false when the list has run out.
bool ReadSysopLine(SysopLookup& sysop) {
  if (AtEndOfFile(*sysop.list)) return false;
  ReadLine(*sysop.list, sysop.line);
  ++sysop.lines_read;
  return true;
}

// Keeps that there is no line for `address`: in the table, or in the list
// read from after line `start` on, unless a failure ended it; returns false
// for the lookup.
bool NoSysopLine(SysopLookup& sysop, std::string_view address, int32_t start) {
  // A failed read, or one of another file, ends the list early; that is
  // told where the run stops.
  if (sysop.list->read_failed || sysop.list->io->pending_error != 0)
    return false;
  sysop.missing = true;
  Assign(sysop.missing_address, address);
  sysop.missing_after = start;
  return false;
}

// Puts the node's sysop-list line for `address` into sysop.line: from the
// table, or reading the list forward from where it stands. False when there
// is none.
bool TakeSysopLine(SysopLookup& sysop, std::string_view address) {
  if (sysop.table != nullptr) {
    std::string_view line = FindSysopLine(*sysop.table, address);
    if (line.empty()) return NoSysopLine(sysop, address, 0);
    Assign(sysop.line, line);
    return true;
  }
  const int32_t start = sysop.lines_read;
  if (!ReadSysopLine(sysop)) return NoSysopLine(sysop, address, start);
  while (Compare(SysopKey(sysop.line.view()), address) != 0) {
    if (!ReadSysopLine(sysop)) return NoSysopLine(sysop, address, start);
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

void NoteNoSysopLine(const SysopLookup& sysop, std::string_view disordered) {
  if (!sysop.missing) return;
  const bool in_order = sysop.table == nullptr;
  Note note;
  BeginNote(note, NoteName(*sysop.list), 0);
  if (in_order && !disordered.empty()) {
    AddText(note, "nodes out of order in ");
    AddText(note, disordered);
    AddText(note,
            " are the likely cause; sort the lists and the sysop list "
            "byte-wise, or put a line ANYORDER in the configuration: ");
  }
  AddText(note, "no line for node ");
  AddText(note, sysop.missing_address.view());
  if (in_order) {
    if (sysop.missing_after > 0) {
      AddText(note, " after line ");
      AddNumber(note, sysop.missing_after);
    }
    AddText(note,
            "; the sysop list must hold the nodes in the order of the "
            "pointlists");
  }
  WriteNote(*sysop.list->io->files, note);
}

}  // namespace quill
