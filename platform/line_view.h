// A line read as a view into the file's read buffer instead of a copy:
// where the line and its line end lie among the buffered bytes, the view
// points there; every other line is read by ReadLine into a string of the
// caller's. The rules are ReadLine's, byte for byte.
#pragma once

#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// How far the view read looks for a line end: 255 bytes and the line end.
inline constexpr int kViewScan = 256;

// ReadLine into `spare`, for the lines a view cannot give; gives the line
// as a view of `spare`.
std::string_view ReadLineIntoSpare(TextFile& file, Str255& spare);

// Whether the next line may be taken as a view: the file is open for
// reading and no error pends.
inline bool ViewsAllowed(const TextFile& file) {
  return file.io->pending_error == 0 && file.state == FileState::kReading;
}

// Takes the `n` bytes at the next unread byte as the line when a line end
// stands right behind them among the buffered bytes (a CR with the next
// byte too, to tell CR LF from CR alone); false, having consumed nothing,
// otherwise. The bytes hold no line end of their own.
inline bool TakeLineOfLength(TextFile& file, int n, std::string_view& line) {
  const char* p = file.buffer + file.pos;
  const int avail = file.fill - file.pos;
  if (n >= avail) return false;
  int skip = 1;
  if (p[n] == '\r') {
    if (n + 1 >= avail) return false;
    if (p[n + 1] == '\n') skip = 2;
  } else if (p[n] != '\n') {
    return false;
  }
  file.line_cut = false;
  file.pos += n + skip;
  line = std::string_view(p, static_cast<size_t>(n));
  return true;
}

// Takes the next line as a view into the buffer when it has at most 255
// bytes and its line end lies among the buffered bytes and ViewsAllowed;
// false, having consumed nothing, for any other. A line end found among
// the buffered bytes always stands before a byte 26, which ends the buffer.
inline bool TakeLineInBuffer(TextFile& file, std::string_view& line) {
  if (!ViewsAllowed(file)) return false;
  const char* p = file.buffer + file.pos;
  const int avail = file.fill - file.pos;
  int n;
  if (file.pos + kViewScan <= kTextBufferSize) {
    // Bytes past the fill are stale but inside the buffer; a line end among
    // them is refused by TakeLineOfLength.
    n = LineEndWithin(p, kViewScan);
  } else {
    const char* stop = p + (avail < kViewScan ? avail : kViewScan);
    const char* q = FindLineEnd(p, stop);
    n = q < stop ? static_cast<int>(q - p) : -1;
  }
  return n >= 0 && TakeLineOfLength(file, n, line);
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
// AtEndOfFile), or of `spare`, valid until `spare` changes.
inline std::string_view ReadLineView(TextFile& file, Str255& spare) {
  std::string_view line;
  if (TakeLineInBuffer(file, line)) return line;
  return ReadLineIntoSpare(file, spare);
}

}  // namespace quill
