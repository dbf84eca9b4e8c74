// Notes on standard error: what quill noticed but its rules leave alone, and
// why a run stopped. Each note is one line "quill: NAME:LINE: text" ended by
// LF, written at once to handle 2 of the run's file system; building one
// takes no heap.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace quill {

// One note being put together; what goes beyond its room is dropped.
struct Note {
  static constexpr int kRoom = 1024;
  int len = 0;
  char bytes[kRoom];
};

// Starts `note` with "quill: ", then `name` (when not empty), ":" and `line`
// (when above 0), then ": ".
void BeginNote(Note& note, std::string_view name, int32_t line);
// Appends `text` to the note.
void AddText(Note& note, std::string_view text);
// Appends the decimal text of `value` to the note.
void AddNumber(Note& note, int64_t value);
// Writes the note and an LF to the standard error of `files`.
void WriteNote(FileSystem& files, Note& note);
// WriteNote, but into `held` when that is given, to be written later in
// its place (see WriteHeldNotes).
void WriteNote(FileSystem& files, Note& note, std::string* held);

// While `notes` is set, the notes this thread writes are appended to it,
// each with its LF, instead of going to standard error; nullptr ends that.
// A thread that works beside the run holds its notes so that the run can
// write them in their place.
void HoldNotes(std::string* notes);

// Drops every note from now on (true), while standard error is one of the
// files quill must not write; false writes them again.
void MuteNotes(bool mute);

// Writes notes held by HoldNotes to the standard error of `files` as they
// stand.
void WriteHeldNotes(FileSystem& files, std::string_view notes);

// Writes the one-piece note "quill: NAME:LINE: text" (see BeginNote) to the
// standard error of `files`.
void WriteNote(FileSystem& files, std::string_view name, int32_t line,
               std::string_view text);

}  // namespace quill
