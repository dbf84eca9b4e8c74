// Lines of a regular file taken again from the file itself by their
// places, so that a list held in memory need not keep their bytes: a
// window of the file's bytes, read by positioned reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/text_file.h"

namespace quill {

// A line's place in its file: its first byte's offset and its length as
// ReadLine gives it (at most 255 bytes), in one word.
inline uint64_t LinePlace(int64_t offset, size_t length) {
  return static_cast<uint64_t>(offset) << 8 | length;
}
inline int64_t PlaceOffset(uint64_t place) {
  return static_cast<int64_t>(place >> 8);
}
inline size_t PlaceLength(uint64_t place) { return place & 0xFF; }

// Bytes read at least when the window must read past its end.
inline constexpr size_t kWindowReadAhead = size_t{1} << 18;

// Some bytes of the file that `file` reads, from `start` on.
struct LineWindow {
  TextFile* file = nullptr;  // whose handle is read; a failure is its own
  std::unique_ptr<char[]> bytes;
  size_t capacity = 0;
  int64_t start = 0;  // the offset of bytes[0] in the file
  size_t size = 0;    // bytes in the window
};

// Opens `window` on the file of `file`, when it can be read again by
// positions: a regular file opened by name and read from its own handle.
// False for standard input, a FIFO, a device or bytes from memory, whose
// lines are to be held.
bool OpenLineWindow(TextFile& file, LineWindow& window);

// Makes the window hold the `span` bytes from `offset` on. When it must
// read, it reads at least `ahead` bytes where the file has them. False
// when the read fails or the file ends sooner, which is noted as a failed
// read of the file: the file changed after its lines were placed.
bool LoadSpan(LineWindow& window, int64_t offset, size_t span, size_t ahead);

// The line at `place`, which the window holds (see LoadSpan).
std::string_view WindowLine(const LineWindow& window, uint64_t place);

}  // namespace quill
