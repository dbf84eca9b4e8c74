#include "platform/diagnostics.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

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

void WriteNote(Note& note) {
  note.bytes[note.len] = '\n';
  const char* p = note.bytes;
  size_t left = static_cast<size_t>(note.len) + 1;
  while (left > 0) {
    ssize_t n = ::write(2, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere to tell
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

void WriteNote(std::string_view name, int32_t line, std::string_view text) {
  Note note;
  BeginNote(note, name, line);
  AddText(note, text);
  WriteNote(note);
}

}  // namespace quill
