// Editions kept in another order (the ANYORDER keyword): before the
// comparison, both lists are put into canonical order in memory and the
// sysop list is read into a table looked up by key.
#pragma once

#include "compare/canonical_order.h"
#include "compare/node_header.h"
#include "driver/run_state.h"
#include "platform/fixed_str.h"

namespace quill {

// What making the canonical pair gave.
struct AnyOrderResult {
  HoldEnd end = HoldEnd::kHeld;
  Str255 name;       // kCannotHold: the file that could not be held, as opened
  Str255 note_name;  // and its name in a note (NoteName)
  CanonicalResult old_list, new_list;
};

// Reads the sysop list (when configured, into state.sysop_table and
// `sysop`) and both lists, and leaves their canonical editions open for
// reading in state.old_canonical and state.new_canonical, which read them
// from state.old_edition and state.new_edition. Stops at the first file that
// cannot be held. With `one_file` (both lists one file) only the old list's
// lines are checked.
AnyOrderResult MakeCanonicalPair(RunState& state, SysopLookup& sysop,
                                 bool one_file = false);

// Closes the canonical editions and frees what they and the sysop table
// held.
void CloseCanonicalPair(RunState& state);

}  // namespace quill
