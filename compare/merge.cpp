#include "compare/merge.h"

#include <string_view>

#include "compare/line_model.h"
#include "platform/fixed_str.h"
#include "report/report_texts.h"

namespace quill {
namespace {

// Which console text ends the run if the sysop list runs out during a header.
enum class StopForm : uint8_t { kLong, kShort };

// One of the two lists as the merge walks it.
struct ListSide {
  TextFile& file;
  std::string_view prefix;    // of its one-sided entries: "del: " or "new: "
  Str255 line{};              // the line read last
  Str255 boss_line{};         // the Boss line of the node to compare next
  bool boss_pending = false;  // boss_line is read but its node not handled
  int32_t entries = 0;        // one-sided entries written for this list
  LineKind kind = LineKind::kComment;  // of `line`
  int32_t number = 0;    // PointNumber of `line` unless it is a comment
  EditionCheck check{};  // of every line read
};

// Everything the merge holds: one current line and one pending Boss line per
// list, and the flags of the node at hand.
struct MergeState {
  ListSide old_side;
  ListSide new_side;
  TextFile& report;
  SysopLookup& sysop;
  bool header_written = false;  // the paired node's header is out
  int32_t changed = 0;          // "was: "/"new: " pairs written
  CompareEnd end = CompareEnd::kComplete;
};

bool Exhausted(ListSide& side) { return AtEndOfFile(side.file); }

// Reads the side's next line and takes its kind and number once.
void Advance(ListSide& side) {
  ReadLine(side.file, side.line);
  const std::string_view line = side.line.view();
  side.kind = KindOf(line);
  side.number = side.kind == LineKind::kComment ? 0 : PointNumber(line);
  CheckLine(side.check, line, side.kind, side.number, side.file.line_cut);
}

void WriteBlankLine(MergeState& st) { WriteLineEnd(st.report); }

// Writes `prefix` and the EntryText of `point_line` as one line.
void WriteEntry(MergeState& st, std::string_view prefix,
                std::string_view point_line) {
  Str255 entry = MakeStr(prefix);
  Append(entry, EntryText(point_line));
  WriteText(st.report, entry.view());
  WriteLineEnd(st.report);
}

// A one-sided entry for the side's current line, counted.
void ReportPoint(MergeState& st, ListSide& side) {
  WriteEntry(st, side.prefix, side.line.view());
  ++side.entries;
}

// Writes the header of `boss_line`; on a sysop-list stop records its form
// and returns false.
bool WriteHeader(MergeState& st, std::string_view boss_line, StopForm form) {
  if (WriteNodeHeader(st.report, st.sysop, boss_line)) return true;
  st.end = form == StopForm::kLong ? CompareEnd::kSysopEndedLong
                                   : CompareEnd::kSysopEndedShort;
  return false;
}

// SeekOldNode and SeekNewNode: passes over lines up to the next Boss line and
// keeps it pending. The line that exhausts the list is not examined.
void SeekNode(ListSide& side) {
  if (side.boss_pending) return;
  for (;;) {
    if (side.kind == LineKind::kBoss) {
      side.boss_line = side.line;
      side.boss_pending = true;
      return;
    }
    Advance(side);
    if (Exhausted(side)) return;
  }
}

// NewNodeBlock and OldNodeBlock: a node that only this list holds, met while
// both lists go on. Ends on the next Boss line, which stays current.
bool NodeBlock(MergeState& st, ListSide& side) {
  if (!WriteHeader(st, side.boss_line.view(), StopForm::kShort)) return false;
  WriteBlankLine(st);
  while (!Exhausted(side)) {
    Advance(side);
    LineKind kind = side.kind;
    if (kind == LineKind::kBoss) break;
    if (kind == LineKind::kPoint) ReportPoint(st, side);
  }
  WriteBlankLine(st);
  side.boss_pending = false;
  return true;
}

// A node header met by a remainder drain, with a blank line on each side.
bool DrainHeader(MergeState& st, std::string_view boss_line, StopForm form) {
  WriteBlankLine(st);
  if (!WriteHeader(st, boss_line, form)) return false;
  WriteBlankLine(st);
  return true;
}

// NewRemainderDrain and OldRemainderDrain: the other list is exhausted, so
// every point left in this one is reported, from right after its current
// line to its end.
bool RemainderDrain(MergeState& st, ListSide& side, StopForm form) {
  if (side.boss_pending) {
    side.boss_pending = false;
    if (!DrainHeader(st, side.boss_line.view(), form)) return false;
  }
  while (!Exhausted(side)) {
    Advance(side);
    switch (side.kind) {
      case LineKind::kComment:
        break;
      case LineKind::kBoss:
        if (!DrainHeader(st, side.line.view(), form)) return false;
        break;
      case LineKind::kPoint:
        ReportPoint(st, side);
        break;
    }
  }
  return true;
}

// Writes the paired node's header before its first entry, followed by
// `blank_lines` blank lines.
bool HeaderIfNeeded(MergeState& st, StopForm form, int blank_lines) {
  if (st.header_written) return true;
  if (!WriteHeader(st, st.old_side.boss_line.view(), form)) return false;
  for (int i = 0; i < blank_lines; ++i) WriteBlankLine(st);
  st.header_written = true;
  return true;
}

// NewRun and OldRun: the other list's points of the paired node have ended;
// reports this list's points up to a comment line other than a ";Point" one.
bool Run(MergeState& st, ListSide& side) {
  const int blank_lines = st.sysop.list != nullptr ? 2 : 1;
  for (;;) {
    std::string_view line = side.line.view();
    if (IsPointComment(line)) {
      Advance(side);
      continue;
    }
    if (side.kind == LineKind::kComment) return true;
    if (!HeaderIfNeeded(st, StopForm::kLong, blank_lines)) return false;
    ReportPoint(st, side);
    Advance(side);
  }
}

enum class StepResult : uint8_t { kNext, kNodeDone, kStopped };

// PointStep: one step of the paired comparison of a node's points.
StepResult PointStep(MergeState& st) {
  ListSide& old_side = st.old_side;
  ListSide& new_side = st.new_side;
  std::string_view old_line = old_side.line.view();
  std::string_view new_line = new_side.line.view();
  if (IsPointComment(old_line)) {
    Advance(old_side);
    return StepResult::kNext;
  }
  if (IsPointComment(new_line)) {
    Advance(new_side);
    return StepResult::kNext;
  }
  const bool old_ended = old_side.kind == LineKind::kComment;
  const bool new_ended = new_side.kind == LineKind::kComment;
  if (old_ended && new_ended) return StepResult::kNodeDone;
  if (old_ended || new_ended) {
    // NewRun when the old side ended, OldRun when the new side did.
    bool ran = Run(st, old_ended ? new_side : old_side);
    return ran ? StepResult::kNodeDone : StepResult::kStopped;
  }
  const int32_t old_no = old_side.number;
  const int32_t new_no = new_side.number;
  if (old_no == new_no) {
    if (Compare(old_line, new_line) != 0) {
      if (!HeaderIfNeeded(st, StopForm::kShort, 1)) return StepResult::kStopped;
      WriteEntry(st, kWasPrefix, old_line);
      WriteEntry(st, kNewPrefix, new_line);
      ++st.changed;
    }
    Advance(old_side);
    Advance(new_side);
  } else if (old_no > new_no) {
    if (!HeaderIfNeeded(st, StopForm::kShort, 1)) return StepResult::kStopped;
    ReportPoint(st, new_side);
    Advance(new_side);
  } else {
    if (!HeaderIfNeeded(st, StopForm::kShort, 1)) return StepResult::kStopped;
    ReportPoint(st, old_side);
    Advance(old_side);
  }
  return StepResult::kNext;
}

// PairedNode: both lists hold the node; compares its points pairwise.
bool PairedNode(MergeState& st) {
  st.header_written = false;
  st.old_side.boss_pending = false;
  st.new_side.boss_pending = false;
  Advance(st.old_side);
  Advance(st.new_side);
  StepResult step;
  do {
    step = PointStep(st);
  } while (step == StepResult::kNext);
  if (step == StepResult::kStopped) return false;
  if (st.header_written) WriteBlankLine(st);
  return true;
}

// LoopHead and what follows it; each cycle handles at most one node, and a
// remainder drain ends the comparison.
void Merge(MergeState& st) {
  ListSide& old_side = st.old_side;
  ListSide& new_side = st.new_side;
  for (;;) {
    if (Exhausted(old_side)) {
      RemainderDrain(st, new_side, StopForm::kLong);
      return;
    }
    if (Exhausted(new_side)) {
      RemainderDrain(st, old_side, StopForm::kShort);
      return;
    }
    SeekNode(old_side);
    if (Exhausted(old_side)) continue;
    SeekNode(new_side);
    if (Exhausted(new_side)) continue;
    // CompareNodes.
    int order = Compare(old_side.boss_line.view(), new_side.boss_line.view());
    bool handled = order > 0   ? NodeBlock(st, new_side)
                   : order < 0 ? NodeBlock(st, old_side)
                               : PairedNode(st);
    if (!handled) return;
  }
}

}  // namespace

CompareResult CompareLists(TextFile& old_list, TextFile& new_list,
                           TextFile& report, SysopLookup& sysop,
                           bool check_lines) {
  MergeState st{
      .old_side = {.file = old_list, .prefix = kDeletedPrefix},
      .new_side = {.file = new_list, .prefix = kNewPrefix},
      .report = report,
      .sysop = sysop,
  };
  if (check_lines) {
    StartEditionCheck(st.old_side.check, old_list.name.view());
    StartEditionCheck(st.new_side.check, new_list.name.view());
  }
  Merge(st);
  if (check_lines) {
    FinishEditionCheck(st.old_side.check);
    FinishEditionCheck(st.new_side.check);
  }
  CompareResult result;
  result.end = st.end;
  result.counts.new_count = st.new_side.entries;
  result.counts.deleted_count = st.old_side.entries;
  result.counts.changed_count = st.changed;
  result.old_problems = st.old_side.check.counts;
  result.new_problems = st.new_side.check.counts;
  return result;
}

}  // namespace quill
