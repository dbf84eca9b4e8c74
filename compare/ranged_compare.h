// The comparison in ranges: both lists cut at the same node boundaries
// (compare/range_split.h) and the ranges merged at once on threads of their
// own, every byte of the report, the notes and the counts as the single
// pass gives them.
//
// The run's thread merges the first range into the report itself. The
// later ones are taken in order by a few threads, each merged ahead of its
// turn into a buffer of the report's size, its lines checked but its problems
// only counted; when the buffer is full, when its merge would need a line past
// its range, or when it ends, it waits for its turn. Its turn comes when every
// range before it has ended as the single pass would have: then it shows what
// the single pass had shown from its first line only if its checks met no
// problem and its first Boss lines follow the last ones before it in order; it
// then takes the checks' line numbers and counts from the ranges before, writes
// its buffer through and merges on, showing notes as the single pass. At a line
// past its range (lists out of order), where reading on at its end meets what
// it must show (the next Boss line cut, out of order after its last, or
// failing to read) or a list ended early (byte 26, a failed read) the range
// in its turn merges on to the lists' ends, and the later ranges are dropped. A
// range that cannot take its turn (or that no thread is left to take) is merged
// by the run's thread, in its turn from its first line, as the first range is;
// the later ranges go on taking theirs. A range merged ahead stops reading once
// its checks meet a problem, which refuses it its turn.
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
