// Where a comparison in ranges cuts both lists: at Boss lines, the same
// node boundaries in each, found by positioned reads without moving the
// lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// The ranges of both lists: range i of a list runs from its begin[i] to its
// begin[i + 1]; begin[0] is 0 and begin[count] the list's size. Every other
// begin of the new list is a Boss line's first byte, first[i] that line (as
// the line reader takes it);
// the old list's begin[i] is its first Boss line not smaller (byte-wise, by
// the address, CompareNodes) than the new list's first[i], or its size when
// it has none.
struct RangePlan {
  int count = 0;
  std::vector<int64_t> old_begin;
  std::vector<int64_t> new_begin;
  std::vector<std::string> old_first;  // empty where old_begin is the end
  std::vector<std::string> new_first;
};

// Cuts the lists, of `old_size` and `new_size` bytes, into ranges of about
// `range_bytes` of the new list, at most `max_ranges`. False (with `plan` of
// one range) when they cannot be cut: a failed read, no Boss line where a
// cut should be. The plan's memory is allocated here. A byte 26 is passed
// over: the range that holds it ends its list there. The cuts are
// searched for on up to `threads` threads (0: one per usable processor, at
// least two, at most eight, and none beside the caller's for a plan of
// 16 ranges or fewer), the caller's one of them; the plan is the one
// PlanRangesSerially makes.
bool PlanRanges(const TextFile& old_list, int64_t old_size,
                const TextFile& new_list, int64_t new_size, int64_t range_bytes,
                int max_ranges, RangePlan& plan, int threads = 0);

// The plain twin of PlanRanges: each cut of the old list searched for in
// turn, from the one before, on the caller's thread.
bool PlanRangesSerially(const TextFile& old_list, int64_t old_size,
                        const TextFile& new_list, int64_t new_size,
                        int64_t range_bytes, int max_ranges, RangePlan& plan);

// A reader of one list for NextBossLine, opened once for many looks: its
// reads are positioned reads of the list's handle, never moving the list,
// and its failures are its own.
struct BossReader {
  explicit BossReader(FileSystem& files) : io(files), reader(io) {}
  IoContext io;
  TextFile reader;
};

// Makes `boss` read the regular file that `list` reads; false when `list`
// reads no regular file.
bool OpenBossReader(const TextFile& list, BossReader& boss);

// The first byte at or after `from` that begins a Boss line (a line whose
// first byte is 'B', read by the line reader from the byte before `from`),
// or `size` when none does before the list's end or its size; -1 on a
// failed read, which no later look inherits. A byte 26 is passed over, the
// bytes after it taken as the rest of its line, so that the answer for a
// byte depends only on the bytes from it on. The line, as the reader gives
// it, goes to `line`, and to `cut` whether it had more than 255 bytes.
int64_t NextBossLine(BossReader& boss, int64_t size, int64_t from, Str255& line,
                     bool& cut);

}  // namespace quill
