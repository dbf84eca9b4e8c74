#include "driver/any_order.h"

#include "platform/held_lines.h"

namespace quill {
namespace {

AnyOrderResult NotHeld(const TextFile& file) {
  AnyOrderResult result;
  result.end = HoldEnd::kCannotHold;
  result.name = file.name;
  return result;
}

}  // namespace

AnyOrderResult MakeCanonicalPair(RunState& state, SysopLookup& sysop,
                                 bool one_file) {
  if (sysop.list != nullptr) {
    if (!ReadSysopTable(*sysop.list, kMaxHeldSize, state.sysop_table)) {
      return NotHeld(*sysop.list);
    }
    sysop.table = &state.sysop_table;
  }
  AnyOrderResult result;
  result.old_list = OpenCanonicalEdition(state.old_list, state.old_edition,
                                         state.old_canonical, kMaxHeldSize);
  if (result.old_list.end != HoldEnd::kHeld) return NotHeld(state.old_list);
  result.new_list =
      OpenCanonicalEdition(state.new_list, state.new_edition,
                           state.new_canonical, kMaxHeldSize, !one_file);
  if (result.new_list.end != HoldEnd::kHeld) {
    CloseCanonicalPair(state);
    return NotHeld(state.new_list);
  }
  return result;
}

void CloseCanonicalPair(RunState& state) {
  if (state.old_canonical.state != FileState::kClosed) {
    CloseTextFile(state.old_canonical);
  }
  if (state.new_canonical.state != FileState::kClosed) {
    CloseTextFile(state.new_canonical);
  }
  state.old_edition = {};
  state.new_edition = {};
  state.sysop_table = {};
}

}  // namespace quill
