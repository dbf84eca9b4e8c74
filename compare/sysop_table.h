// The sysop list held in memory and looked up by key, for editions compared
// in canonical order, whose headers need not come in the sysop list's order.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/held_lines.h"
#include "platform/text_file.h"

namespace quill {

// The text of a sysop-list line before its first space; empty when the line
// has no space or begins with one.
std::string_view SysopKey(std::string_view sysop_line);

// Every line of the sysop list, and those with a key ordered by it.
struct SysopTable {
  HeldLines lines;
  // Line numbers ordered by key; of lines with equal keys only the first.
  std::vector<uint32_t> by_key;
};

// Reads `list` from where it stands to its end into `table`, holding at
// most `limit` bytes (as HoldLines counts them); false when it cannot be
// held.
bool ReadSysopTable(TextFile& list, uint64_t limit, SysopTable& table);

// The first line of the sysop list whose key is `address`; empty when there
// is none (a line with a key is never empty).
std::string_view FindSysopLine(const SysopTable& table,
                               std::string_view address);

}  // namespace quill
