/*
 * Looks lines up by binary search over line numbers sorted by key. Keys are not stored but cut
 * from the held lines at each comparison, so the numbers mean something only beside the lines they
 * were built from.
 */
#include "compare/sysop_table.h"

#include <algorithm>
#include <new>

#include "platform/fixed_str.h"

namespace quill {

std::string_view SysopKey(std::string_view sysop_line) {
  // Positions count from 1: in "x " the space is at 2, leaving a key of 1 byte.
  int space = Find(" ", sysop_line);
  return space > 1 ? Piece(sysop_line, 1, space - 1) : std::string_view{};
}

namespace {

std::string_view KeyOf(const SysopTable& table, uint32_t line) {
  return SysopKey(HeldLine(table.lines, line));
}

}  // namespace

bool ReadSysopTable(TextFile& list, uint64_t limit, SysopTable& table) {
  // Emptied first, so that a failed hold leaves no numbers of an earlier list.
  table.by_key = {};
  if (!HoldLines(list, limit, table.lines)) return false;
  try {
    const size_t count = LineCount(table.lines);
    for (size_t i = 0; i < count; ++i) {
      // Lines without a key stay out, so an empty address matches nothing.
      if (!KeyOf(table, static_cast<uint32_t>(i)).empty()) {
        table.by_key.push_back(static_cast<uint32_t>(i));
      }
    }
    // Lines with equal keys stay in file order, and the first of them is
    // the one kept.
    auto by_key = [&table](uint32_t a, uint32_t b) {
      return KeyOf(table, a) < KeyOf(table, b);
    };
    std::stable_sort(table.by_key.begin(), table.by_key.end(), by_key);
    auto same_key = [&table](uint32_t a, uint32_t b) {
      return KeyOf(table, a) == KeyOf(table, b);
    };
    table.by_key.erase(
        std::unique(table.by_key.begin(), table.by_key.end(), same_key),
        table.by_key.end());
  } catch (const std::bad_alloc&) {
    table = {};
    return false;
  }
  return true;
}

std::string_view FindSysopLine(const SysopTable& table,
                               std::string_view address) {
  auto at = std::lower_bound(table.by_key.begin(), table.by_key.end(), address,
                             [&table](uint32_t line, std::string_view key) {
                               return KeyOf(table, line) < key;
                             });
  // The search stops at the first key not below the address: "2:5020/3" may land on "2:5020/30",
  // hence the test for equality.
  if (at == table.by_key.end() || KeyOf(table, *at) != address) return {};
  return HeldLine(table.lines, *at);
}

}  // namespace quill
