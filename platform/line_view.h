// The quick paths of the line read, inline: a line whose end lies among
// the buffered bytes is taken where it lies, by one scan of sixteen bytes
// at a time or, for a line known beforehand, by one compare. Every other
// line goes to TakeLine (platform/text_file.h), whose rules these follow
// byte for byte.
#pragma once

#include <string_view>

#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// Whether the next line may be taken as a view: the file is open for
// reading and no error pends.
inline bool ViewsAllowed(const TextFile& file) {
  return file.io->pending_error == 0 && file.state == FileState::kReading;
}

// TakeBufferedLine when ViewsAllowed; false, having consumed nothing, for
// any other.
inline bool TakeLineInBuffer(TextFile& file, std::string_view& line) {
  return ViewsAllowed(file) && TakeBufferedLine(file, line);
}

// Takes the next line as a view when it is `same`, a line as a read gives
// it (at most 255 bytes, no line end, no byte 26), and its line end lies
// among the buffered bytes: one compare instead of a search for the line
// end. False, having consumed nothing, for any other line, which a read
// then gives.
inline bool TakeSameLine(TextFile& file, std::string_view same,
                         std::string_view& line) {
  if (!ViewsAllowed(file)) return false;
  const int n = static_cast<int>(same.size());
  return n < file.fill - file.pos &&
         SameBytes(file.buffer + file.pos, same.data(), same.size()) &&
         TakeLineOfLength(file, n, line);
}

// Reads the next line by ReadLine's rules and gives it: a view into the
// file's buffer, valid until the file is read again (a line or
// AtEndOfFile).
inline std::string_view ReadLineView(TextFile& file) {
  std::string_view line;
  if (!TakeLineInBuffer(file, line)) TakeLine(file, line);
  return line;
}

}  // namespace quill
