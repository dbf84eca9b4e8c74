// One entry of the change report as the comparison writes it, handed on to
// whatever else takes the entries, such as the change log.
#pragma once

#include <cstdint>
#include <string_view>

namespace quill {

// What an entry says of its point or node.
enum class EntryKind : uint8_t {
  kNew,          // a "new: " entry outside a changed pair
  kDeleted,      // a "del: " entry
  kChanged,      // a "was: "/"new: " pair of point lines
  kNodeChanged,  // a "was: "/"new: " pair of the node's two Boss lines
};

// An entry: the address of the node whose header it stands under, and the
// line of each side, empty for a side it lacks. The views hold while the
// entry is handed on.
struct ReportEntry {
  EntryKind kind = EntryKind::kNew;
  bool in_node = false;  // a header came before it (else `node` is empty)
  std::string_view node;
  std::string_view old_line;
  std::string_view new_line;
};

// Where the comparison hands each entry as it writes it; nowhere while
// `take` is null.
struct EntrySink {
  void (*take)(void* context, const ReportEntry& entry) = nullptr;
  void* context = nullptr;
};

}  // namespace quill
