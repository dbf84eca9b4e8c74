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
// The most a held file may take, counting its lines' bytes and one byte a
// line: what 32-bit positions can reach.
inline constexpr uint64_t kMaxHeldSize = UINT32_MAX;

struct HeldLines {
  std::vector<char> bytes;        // the lines' bytes, without line ends
  std::vector<uint32_t> starts;   // where each line begins, and the end
  uint64_t limit = kMaxHeldSize;  // the most the lines may take
  uint64_t held = 0;              // what they take: bytes and one a line
  bool refused = false;           // the system refused the memory
};

// The size of the open file on disk; -1 for a pipe, a device or a failure.
int64_t SizeOnDisk(const TextFile& file);

// Empties `lines` to hold the lines of `file`, at most `limit` (itself at
// most kMaxHeldSize); false when the file's size on disk is over it, or
// when the memory cannot be had (`refused` then says so).
bool StartHolding(const TextFile& file, uint64_t limit, HeldLines& lines);

// Adds `line`; false, with `lines` emptied, when the lines would go over
// their limit or the memory cannot be had (`refused`).
bool HoldLine(HeldLines& lines, std::string_view line);

// Counts a line of `size` bytes that is not kept against the limit, as
// HoldLine would; false, with `lines` emptied, when it goes over.
bool PassLine(HeldLines& lines, size_t size);

// Reads `file` from where it stands to its end, line by line, into `lines`
// (StartHolding, then HoldLine for each line); false, with `lines` emptied,
// when they cannot be held.
bool HoldLines(TextFile& file, uint64_t limit, HeldLines& lines);

// How many lines are held.
size_t LineCount(const HeldLines& lines);

// The line numbered `index`, counting from 0.
std::string_view HeldLine(const HeldLines& lines, size_t index);

}  // namespace quill
