#include "platform/diagnostics.h"

#include <cstring>
#include <new>

#include "platform/numbers.h"

namespace quill {

void BeginNote(Note& note, std::string_view name, int32_t line) {
  note.len = 0;
  AddText(note, "quill: ");
  if (!name.empty()) {
    AddText(note, name);
    if (line > 0) {
      AddText(note, ":");
      AddNumber(note, line);
    }
    AddText(note, ": ");
  }
}

void AddText(Note& note, std::string_view text) {
  // One byte stays free for the line end.
  size_t room = static_cast<size_t>(Note::kRoom - 1 - note.len);
  size_t n = text.size() < room ? text.size() : room;
  if (n > 0) std::memcpy(note.bytes + note.len, text.data(), n);
  note.len += static_cast<int>(n);
}

void AddNumber(Note& note, int64_t value) {
  AddText(note, IntegerText(value).view());
}

namespace {

thread_local std::string* t_held_notes = nullptr;

// Set while standard error is one of the run's inputs.
bool g_notes_muted = false;

// Writes the `size` bytes at `p` to the standard error of `files`, in as
// many writes as it takes; nothing while notes are muted.
void WriteToStandardError(FileSystem& files, const char* p, size_t size) {
  if (g_notes_muted) return;
  // A failure has nowhere to be told.
  WriteAll(files, kStandardError, std::string_view(p, size));
}

}  // namespace

void HoldNotes(std::string* notes) { t_held_notes = notes; }

void MuteNotes(bool mute) { g_notes_muted = mute; }

void WriteHeldNotes(FileSystem& files, std::string_view notes) {
  if (notes.empty()) return;
  WriteToStandardError(files, notes.data(), notes.size());
}

void WriteNote(FileSystem& files, Note& note) {
  WriteNote(files, note, nullptr);
}

void WriteNote(FileSystem& files, Note& note, std::string* held) {
  note.bytes[note.len] = '\n';
  const size_t size = static_cast<size_t>(note.len) + 1;
  if (held == nullptr) held = t_held_notes;
  if (held != nullptr) {
    try {
      held->append(note.bytes, size);
      return;
    } catch (const std::bad_alloc&) {
      // Out of memory: the note goes out at once, out of its place.
    }
  }
  WriteToStandardError(files, note.bytes, size);
}

void WriteNote(FileSystem& files, std::string_view name, int32_t line,
               std::string_view text) {
  Note note;
  BeginNote(note, name, line);
  AddText(note, text);
  WriteNote(files, note);
}

}  // namespace quill
