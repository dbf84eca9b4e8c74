// The comparison: one forward merge of the old and the new pointlist that
// writes a block for every changed node and counts the reported points.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "compare/edition_check.h"
#include "compare/node_header.h"
#include "count/count_pass.h"
#include "platform/text_file.h"
#include "report/report_entry.h"

namespace quill {

// The points the report lists.
struct ChangeCounts {
  int64_t new_count = 0;      // "new: " entries outside changed pairs
  int64_t deleted_count = 0;  // "del: " entries
  int64_t changed_count = 0;  // "was: "/"new: " pairs
};

// How the comparison ended: at the end of both lists, or because the sysop
// list ran out (the stop then shows the long or the short console text).
enum class CompareEnd : uint8_t {
  kComplete,
  kSysopEndedLong,
  kSysopEndedShort
};

// What one comparison gives the run: how it ended, what it counted, the
// problems the edition checks met in each list, and the nodes, points and
// real points of each list, as far as it read them.
struct CompareResult {
  CompareEnd end = CompareEnd::kComplete;
  ChangeCounts counts;
  ProblemCounts old_problems;
  ProblemCounts new_problems;
  ListCounts old_counts;
  ListCounts new_counts;
};

// Which lists the comparison checks as it reads them.
enum class LineChecks : uint8_t {
  kBoth,
  kOldList,  // the new list is the same file, whose notes would repeat
  kNone,     // canonical editions, whose files were checked as they were held
};

// Compares the open lists line by line, each line read once and counted as
// `counting` says, and writes the
// change blocks to `report`, handing each entry to `sink` as it is written;
// when the sysop list runs out it returns at once with nothing more
// written. Every line of a list that `checks` names is checked against the
// layout the comparison needs, the list named by the path it was opened at
// (NoteName), and the notes go to standard error: the old list's, then the
// new list's, held until then, then the node whose line the sysop list
// lacked (NoteNoSysopLine).
CompareResult CompareLists(TextFile& old_list, TextFile& new_list,
                           TextFile& report, SysopLookup& sysop,
                           LineChecks checks = LineChecks::kBoth,
                           EntrySink sink = {},
                           const ListCounting& counting = {});

// The end of one list's range in a merge of ranges: the byte the range ends
// before, and the list's Boss line there, which starts the next range.
struct RangeEnd {
  int64_t end = 0;
  std::string_view next_boss;
};

// Where a merge of ranges that paused stands: its lines, its pending Boss
// lines, its counts so far.
struct PausedMerge;
// Frees a PausedMerge.
struct PausedMergeEnd {
  void operator()(PausedMerge* paused) const;
};

// How a merge of one range of each list meets the ranges' ends (see
// compare/ranged_compare.h). A list whose end is null is merged to its own
// end.
struct MergeRange {
  const RangeEnd* old_end = nullptr;
  const RangeEnd* new_end = nullptr;
  // Asked when the single pass would read on past a range's end (a node of
  // the next range comes first, or the next range's Boss line fails to
  // read) or a list ended before its range's end:
  // true lifts the ends, and the merge goes on to the lists' own ends;
  // false stops it there.
  bool (*go_past)(void* context) = nullptr;
  // Asked before each node while the ends hold: true when the range is
  // merged for nothing (ahead of its turn, its checks met what refuses it
  // its turn); the merge then stops, reading no further. Null: never.
  bool (*give_up)(void* context) = nullptr;
  // Asked before each node while the ends hold: true pauses the merge
  // there, its place kept in `paused`, to go on by GoOnWithRange. Null:
  // never.
  bool (*pause)(void* context) = nullptr;
  void* context = nullptr;
  bool stopped = false;    // go_past said no
  bool went_past = false;  // the ends were lifted
  // Where a paused merge stands; null when the merge is not paused.
  std::unique_ptr<PausedMerge, PausedMergeEnd> paused = nullptr;
};

// The merge of CompareLists over lists that stand at a node's Boss line (or
// at their first byte), with the checks as they are and no sysop list: one
// range of each list, or with `range` null the rest of both, each entry
// handed to `sink`, each line read counted by its list's counter (null:
// not counted). The checks are not finished.
ChangeCounts MergeListRange(TextFile& old_list, TextFile& new_list,
                            TextFile& report, EditionCheck& old_check,
                            EditionCheck& new_check, MergeRange* range,
                            EntrySink sink = {},
                            LineCounter* old_counter = nullptr,
                            LineCounter* new_counter = nullptr);

// Goes on with the merge that paused in `range`, with the files, checks,
// sink and counters it was started with, until it ends or pauses again: the
// entries of the whole merge so far, as MergeListRange gives them.
ChangeCounts GoOnWithRange(MergeRange& range);

}  // namespace quill
