#include "driver/any_order.h"

#include <new>
#include <string>
#include <thread>

#include "platform/diagnostics.h"
#include "platform/held_lines.h"
#include "platform/worker.h"

namespace quill {
namespace {

// The lists are counted as they are read, in the order of their files.
ListCounting CountingOf(const RunState& state) {
  return {.count = true, .not_points = &state.not_point_names};
}

// The new list's canonical edition, made on a thread of its own while the
// run's thread makes the old list's. Its notes are held, and its list reads
// with an I/O context of its own, so that the pair ends as one list after
// the other would: the old list's notes first, a failure of either the
// run's pending error.
struct NewListBeside {
  explicit NewListBeside(FileSystem& files) : io(files) {}
  IoContext io;
  std::string notes;
  CanonicalResult result;
  std::jthread worker;  // last: it ends before the rest goes
};

// Starts the new list's edition beside the run; false, with nothing
// started, on a single processor or without a thread.
bool StartNewList(RunState& state, NewListBeside& beside, bool check_lines) {
  if (UsableCores() < 2 || state.io.pending_error != 0) return false;
  state.new_list.io = &beside.io;
  const bool started = StartWorker(
      beside.worker, [&state, &beside, check_lines](std::stop_token) {
        // Memory refused on this thread is the edition not held, as on the
        // run's own: nothing may leave the thread.
        try {
          HoldNotes(&beside.notes);
          beside.result = OpenCanonicalEdition(
              state.new_list, state.new_edition, state.new_canonical,
              kMaxHeldSize, check_lines, CountingOf(state));
        } catch (const std::bad_alloc&) {
          beside.result = {};
          state.new_edition = {};
        }
        HoldNotes(nullptr);
      });
  if (!started) state.new_list.io = &state.io;
  return started;
}

// Closes the new list's canonical edition and frees what it held.
void DropNewList(RunState& state) {
  if (state.new_canonical.state != FileState::kClosed) {
    CloseTextFile(state.new_canonical);
  }
  state.new_edition = {};
}

// Waits for the new list's edition and gives the run back its list. True
// when it stands as made: the old list was held (`old_held`) and left no
// error pending. Otherwise one after the other would not have read the new
// list, or read nothing of it: its edition is dropped, its notes unwritten.
bool FinishNewList(RunState& state, NewListBeside& beside, bool old_held) {
  beside.worker.join();
  state.new_list.io = &state.io;
  if (!old_held || state.io.pending_error != 0) {
    DropNewList(state);
    return false;
  }
  state.io.pending_error = beside.io.pending_error;
  WriteHeldNotes(*state.io.files, beside.notes);
  return true;
}

AnyOrderResult NotHeld(const TextFile& file) {
  AnyOrderResult result;
  result.end = HoldEnd::kCannotHold;
  result.name = file.name;
  Assign(result.note_name, NoteName(file));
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
  NewListBeside beside(*state.io.files);
  const bool in_step = StartNewList(state, beside, !one_file);
  result.old_list = OpenCanonicalEdition(state.old_list, state.old_edition,
                                         state.old_canonical, kMaxHeldSize,
                                         true, CountingOf(state));
  const bool old_held = result.old_list.end == HoldEnd::kHeld;
  const bool new_made = in_step && FinishNewList(state, beside, old_held);
  if (!old_held) return NotHeld(state.old_list);
  result.new_list =
      new_made ? beside.result
               : OpenCanonicalEdition(state.new_list, state.new_edition,
                                      state.new_canonical, kMaxHeldSize,
                                      !one_file, CountingOf(state));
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
