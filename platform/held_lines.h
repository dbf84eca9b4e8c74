// A file's lines held in memory, for the runs that need a whole list at
// once: the bytes of its lines one after another and where each begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text_file.h"

namespace quill {

// The lines of one file as ReadLine gives them, each cut to 255 bytes.
struct HeldLines {
  std::vector<char> bytes;       // the lines' bytes, without line ends
  std::vector<uint32_t> starts;  // where each line begins, and the end
};

// The most a held file may take, counting its lines' bytes and one byte a
// line: what 32-bit positions can reach.
inline constexpr uint64_t kMaxHeldSize = UINT32_MAX;

// Reads `file` from where it stands to its end, line by line, into `lines`.
// False, with `lines` emptied, when its size on disk or its lines' bytes
// and count would go over `limit` (at most kMaxHeldSize) or the memory
// cannot be had.
bool HoldLines(TextFile& file, uint64_t limit, HeldLines& lines);

// How many lines are held.
size_t LineCount(const HeldLines& lines);

// The line numbered `index`, counting from 0.
std::string_view HeldLine(const HeldLines& lines, size_t index);

}  // namespace quill
