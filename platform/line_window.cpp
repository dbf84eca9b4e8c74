/*
 * Takes lines again from a regular file without holding their text. OpenLineWindow ties a window
 * to a file being read, LoadSpan then brings a range of its bytes into the buffer, and WindowLine
 * cuts a line out of them without copying. A view from WindowLine is therefore good only until
 * LoadSpan next has to read.
 */
#include "platform/line_window.h"

#include <cerrno>
#include <new>

namespace quill {

bool OpenLineWindow(TextFile& file, LineWindow& window) {
  // Emptied first, so that a refusal leaves `window.file` null.
  window = {};
  FileStatus status;
  if (file.state != FileState::kReading || file.name.len == 0 ||
      file.source.fill != nullptr || file.positional ||
      file.files->StatHandle(file.handle, status) != 0 ||
      status.kind != FileKind::kRegular) {
    return false;
  }
  window.file = &file;
  return true;
}

bool LoadSpan(LineWindow& window, int64_t offset, size_t span, size_t ahead) {
  if (offset >= window.start &&
      offset + static_cast<int64_t>(span) <=
          window.start + static_cast<int64_t>(window.size)) {
    return true;
  }
  const size_t want = span > ahead ? span : ahead;
  if (want > window.capacity) {
    // Room for a read ahead at least, so that growing spans do not each
    // take new memory. Not value-initialized: every byte used is read
    // first.
    const size_t room = want > kWindowReadAhead ? want : kWindowReadAhead;
    window.bytes.reset(new (std::nothrow) char[room]);
    window.capacity = window.bytes ? room : 0;
    window.size = 0;
    if (!window.bytes) {
      MarkReadFailed(*window.file, ENOMEM);
      return false;
    }
  }
  window.start = offset;
  window.size = 0;
  // One read may give fewer bytes than asked; 0 means the file's end, which is a failure only when
  // the span itself is not covered.
  while (window.size < want) {
    const int64_t n = ReadBytesAt(
        *window.file, window.bytes.get() + window.size, want - window.size,
        offset + static_cast<int64_t>(window.size));
    if (n < 0) return false;
    if (n == 0) break;
    window.size += static_cast<size_t>(n);
  }
  if (window.size >= span) return true;
  MarkReadFailed(*window.file, EIO);
  return false;
}

std::string_view WindowLine(const LineWindow& window, uint64_t place) {
  return {window.bytes.get() + (PlaceOffset(place) - window.start),
          PlaceLength(place)};
}

}  // namespace quill
