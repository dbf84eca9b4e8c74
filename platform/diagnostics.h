// Notes on standard error: what quill noticed but its rules leave alone, and
// why a run stopped. Each note is one line "quill: NAME:LINE: text" ended by
// LF, written at once; building one takes no heap.
#pragma once

#include <cstdint>
#include <string_view>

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
// Writes the note and an LF to standard error.
void WriteNote(Note& note);

// Writes the one-piece note "quill: NAME:LINE: text" (see BeginNote).
void WriteNote(std::string_view name, int32_t line, std::string_view text);

}  // namespace quill
