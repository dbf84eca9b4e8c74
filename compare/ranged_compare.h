// The comparison in ranges: both lists cut at the same node boundaries
// (compare/range_split.h) and the ranges merged at once on threads of their
// own, every byte of the report, the notes and the counts as the single
// pass gives them.
//
// The run's thread merges the first range into the report itself. The
// later ones are taken in order by a few threads, each merged ahead of its
// turn into buffers and a room of fixed size, its lines checked but its
// problems only counted; it pauses before a node once half the room is
// taken, keeping its place, and stops where its bytes run past the room,
// where its merge would need a line past its range, where a list ended
// early or where its checks meet a problem; then it waits for its turn in
// its thread's loop. Its turn comes when every range before it has ended as
// the single pass would have: it then writes what it holds through and goes
// on where it paused if its merge ahead ran to its ends or paused, its
// checks met no problem and its first Boss lines follow the last ones
// before it in order, its checks taking the line numbers and counts from
// the ranges before; any other range is merged again from its
// first line in its turn by the same thread, showing notes as the single
// pass. At a line past its range (lists out of order), where reading on at
// its end fails, or where a list ended early (byte 26, a failed read), the
// range in its turn merges on to the lists' ends, and the later ranges are
// dropped. A range refused memory ahead of its turn, or that no thread is
// left to take, is merged by the run's thread in its turn from its first
// line, as the first range is; the later ranges go on taking theirs. Each
// pass counts the lines it reads, the pieces joined in the lists' order.
#pragma once

#include <cstdint>
#include <vector>

#include "compare/merge.h"
#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// How a comparison in ranges cuts the lists, and how many threads merge
// them.
struct RangeOptions {
  int threads = 4;                // besides the run's own
  int64_t range_bytes = 1 << 20;  // of the new list, about, per range
  int max_ranges = 4096;
  // The bytes of its report, and as many of its entries, that a range
  // merged ahead of its turn holds beyond its buffers; it pauses before a
  // node once half of either is taken, and goes on in its turn; one whose
  // bytes run past them stops, and is merged again in its turn.
  int64_t held_bytes = 256 << 10;
  // Takes each entry as the single pass would hand it on, in the report's
  // order; its context is the file it writes to, in whose place a range
  // merged ahead writes into a buffer of its own until its turn.
  EntrySink entries{};
  // The NOTPOINT names of the lists' counts, as ListCounting has them.
  const std::vector<Str30>* not_points = nullptr;
};

// CompareLists with LineChecks::kBoth, no sysop list, the sink and the
// NOTPOINT names of `options`, in ranges, each range's lines counted by the
// thread that merges it, for two
// regular lists of which nothing is read yet; their reads then go by
// positioned reads of their own handles. False, with nothing read and
// nothing written, when the lists are not to be cut (too small, not
// regular, no Boss line where a cut should be, no memory); the single
// pass is for them.
bool CompareInRanges(TextFile& old_list, TextFile& new_list, TextFile& report,
                     const RangeOptions& options, CompareResult& result);

}  // namespace quill
