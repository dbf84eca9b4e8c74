#include "driver/any_order.h"

#include "platform/held_lines.h"

namespace quill {
namespace {

AnyOrderResult NotHeld(const TextFile& file) {
  AnyOrderResult result;
  result.held = false;
  result.name = file.name;
  return result;
}

}  // namespace

AnyOrderResult MakeCanonicalPair(RunState& state, SysopLookup& sysop) {
  if (sysop.list != nullptr) {
    if (!ReadSysopTable(*sysop.list, kMaxHeldSize, state.sysop_table)) {
      return NotHeld(*sysop.list);
    }
    sysop.table = &state.sysop_table;
  }
  AnyOrderResult result;
  result.old_list =
      WriteCanonicalEdition(state.old_list, state.old_canonical, kMaxHeldSize);
  if (!result.old_list.held) return NotHeld(state.old_list);
  result.new_list =
      WriteCanonicalEdition(state.new_list, state.new_canonical, kMaxHeldSize);
  if (!result.new_list.held) {
    CloseTextFile(state.old_canonical);
    return NotHeld(state.new_list);
  }
  return result;
}

void CloseCanonicalPair(RunState& state) {
  CloseTextFile(state.old_canonical);
  CloseTextFile(state.new_canonical);
}

}  // namespace quill
