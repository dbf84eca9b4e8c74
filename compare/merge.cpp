#include "compare/merge.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "compare/range_split.h"
#include "platform/diagnostics.h"
#include "platform/fixed_str.h"
#include "platform/line_view.h"
#include "pointlist/boss_line.h"
#include "pointlist/line_kind.h"
#include "pointlist/point_fields.h"
#include "report/report_texts.h"

namespace quill {
namespace {

struct MergeState;
bool GoPastRanges(MergeState& st);

// Which console text ends the run if the sysop list runs out during a header.
enum class StopForm : uint8_t { kLong, kShort };

// One of the two lists as the merge walks it.
struct ListSide {
  TextFile& file;
  std::string_view prefix;  // of its one-sided entries: "del: " or "new: "
  // The line read last: a view into the list's buffer, valid until the file
  // is read again, or of `spare`.
  std::string_view line{};
  Str255 spare{};             // the line read last when no view can hold it
  Str255 boss_line{};         // the Boss line of the node to compare next
  bool boss_pending = false;  // boss_line is read but its node not handled
  int64_t entries = 0;        // one-sided entries written for this list
  LineKind kind = LineKind::kComment;  // of `line`
  int32_t number = 0;   // PointNumber of `line` when it is a point line
  EditionCheck& check;  // of every line read
  // A merge of ranges: where the list's range ends; null when at the list's
  // own end.
  const RangeEnd* range_end = nullptr;
  bool ranged = false;    // a merge of ranges: no line is read past the end
  bool stand_in = false;  // boss_line is the next range's, not yet read
  // The side's line is none, in place of the next range's Boss line, which
  // the single pass reads there (a merge of ranges, at the range's end).
  bool at_range_end = false;
  MergeState* merge = nullptr;  // a merge of ranges: the merge it is a side of
  // Whether the next range's Boss line reads (1) or not (2); 0: not yet read.
  int8_t read_on = 0;
  LineCounter* counter = nullptr;  // counts every line read; null for none
};

// Everything the merge holds: one current line and one pending Boss line per
// list, and the flags of the node at hand.
struct MergeState {
  ListSide old_side;
  ListSide new_side;
  TextFile& report;
  SysopLookup& sysop;
  bool header_written = false;  // the shared node's header is out
  bool same_lines = false;      // the current lines are equal point lines
  int64_t changed = 0;          // "was: "/"new: " pairs written
  CompareEnd end = CompareEnd::kComplete;
  MergeRange* range = nullptr;  // a merge of ranges, until the ends lift
  EntrySink sink{};             // takes each entry as it is written
  Str255 node_line{};    // the Boss line of the last header, while `sink` takes
  bool in_node = false;  // a header has been written, while `sink` takes
  bool paused = false;   // the range's pause stopped the merge before a node
};

bool GoesOnPastRangeEnd(ListSide& side);
void Advance(ListSide& side);

// The side has no line left: its list, or its range, is at its end. At a
// range's end the single pass reads on, which a merge of ranges then does
// too where that read meets what the range must show (GoesOnPastRangeEnd).
bool Exhausted(ListSide& side) {
  return AtEndOfFile(side.file) && !GoesOnPastRangeEnd(side);
}

// The side has nothing left to compare: its list is exhausted and no Boss
// line of it waits, not even its last line.
bool Done(ListSide& side) { return Exhausted(side) && !side.boss_pending; }

// Whether the bytes the single pass reads of the Boss line `end` names can
// be read: the line, its line end and the byte after (it looks for a line
// after the Boss line at once). A short read counts as a failed one unless
// the list ends there.
bool ReadsBossLineAt(const TextFile& file, const RangeEnd& end) {
  if (end.next_boss.size() < static_cast<size_t>(kLineLimit)) {
    char bytes[kLineLimit + 2];  // the line, CR LF, one more
    const size_t n = end.next_boss.size() + 3;
    FileSystem& files = *file.files;
    const int64_t got = files.ReadAt(file.handle, bytes, n, end.end);
    return got == static_cast<int64_t>(n) ||
           (got > 0 && files.ReadAt(file.handle, bytes, 1, end.end + got) == 0);
  }
  // A line of 255 bytes may be a cut one, whose rest the single pass reads
  // on to its line end: the line reader takes it as the single pass does.
  BossReader boss(*file.files);
  if (!OpenBossReader(file, boss)) return false;
  ReadBetween(boss.reader, end.end, INT64_MAX);
  std::string_view line;
  TakeLine(boss.reader, line);
  AtEndOfFile(boss.reader);
  return boss.io.pending_error == 0;
}

// Whether the single pass, reading the next range's Boss line at the
// side's range end, would meet a read that fails there, which ends the
// comparison there. (What its check notes there the next range's checks
// meet.) Asked when the range has no line left to read; the look is taken
// once.
bool ReadOnMeetsMore(ListSide& side) {
  const RangeEnd& end = *side.range_end;
  if (side.read_on == 0) {
    side.read_on = ReadsBossLineAt(side.file, end) ? 1 : 2;
  }
  return side.read_on == 2;
}

// At the side's range end, where the single pass reads on and meets a read
// that fails, the merge goes on past the ranges as the single pass, so that
// the failure ends both lists where it ends them: true when the side has
// lines again.
bool GoesOnPastRangeEnd(ListSide& side) {
  if (!side.ranged || side.range_end == nullptr || !ReadOnMeetsMore(side)) {
    return false;
  }
  MergeState& st = *side.merge;
  ListSide& other = &side == &st.old_side ? st.new_side : st.old_side;
  const bool other_at_end = other.at_range_end;
  if (!GoPastRanges(st)) return false;
  // The other side at its range's end had read the next range's Boss line
  // in the single pass before this side read on into the failure: it reads
  // that line now, with its checks, in place of the none it had.
  if (other_at_end) Advance(other);
  return !Exhausted(side);
}

// A line that ends in a lone CR at the side's range end: the single pass
// reads the byte after it, to see whether an LF follows, as it reads the
// line, so a merge of ranges asks there whether to go on past; the line is
// copied first, as the read refills the buffer it is a view into.
void ReadOnAfterCr(ListSide& side, std::string_view& line) {
  const TextFile& file = side.file;
  if (!side.ranged || side.range_end == nullptr ||
      NextByteOffset(file) != side.range_end->end) {
    return;
  }
  // The line ends where the range does, before its next Boss line: with a
  // CR or an LF, which the buffer may no longer hold.
  char end_byte = 0;
  if (file.files->ReadAt(file.handle, &end_byte, 1, side.range_end->end - 1) !=
          1 ||
      end_byte != '\r') {
    return;
  }
  Str255 copy = MakeStr(line);
  side.spare = copy;
  line = side.spare.view();
  GoesOnPastRangeEnd(side);
}

// Reads the side's next line and takes its kind and number once.
void Advance(ListSide& side) {
  // Past a range's end the single pass reads the next range's Boss line,
  // which ends a node as the empty line does, but checks it there.
  if (side.ranged && Exhausted(side)) {
    side.line = {};
    side.kind = LineKind::kComment;
    side.number = 0;
    side.at_range_end = side.range_end != nullptr;  // not the list's own end
    return;
  }
  std::string_view line = ReadLineView(side.file);
  ReadOnAfterCr(side, line);
  side.line = line;
  if (side.counter != nullptr) CountLine(*side.counter, line);
  // The common line first: "Point," read whole, its number from byte 7.
  if (IsPointKeywordLine(line) && !side.file.line_cut) {
    side.kind = LineKind::kPoint;
    side.number = PointKeywordNumber(line);
    CheckPointKeywordLine(side.check, line, side.number);
    return;
  }
  side.kind = KindOf(line);
  side.number = side.kind == LineKind::kPoint ? PointNumber(line) : 0;
  CheckLine(side.check, line, side.kind, side.number, side.file.line_cut);
}

// Steps both sides on from two equal point lines. The new side's next line
// is first tried as the old side's next line, one compare in place of a
// search for its end; true when it is that line, so the two are equal.
bool AdvanceBoth(ListSide& old_side, ListSide& new_side) {
  Advance(old_side);
  std::string_view same;
  if (old_side.kind != LineKind::kPoint ||
      !TakeSameLine(new_side.file, old_side.line, same)) {
    Advance(new_side);
    return false;
  }
  // A view never ends in a lone CR as the buffer's last byte, so never where
  // a range ends: the single pass has no byte to look at after it.
  new_side.line = same;
  if (new_side.counter != nullptr) CountLine(*new_side.counter, same);
  new_side.kind = LineKind::kPoint;
  new_side.number = old_side.number;
  CheckLine(new_side.check, same, LineKind::kPoint, new_side.number, false);
  return true;
}

void WriteBlankLine(MergeState& st) { WriteLineEnd(st.report); }

// Writes `prefix` and `text` as one line.
void WritePrefixed(MergeState& st, std::string_view prefix,
                   std::string_view text) {
  Str255 entry = MakeStr(prefix);
  Append(entry, text);
  WriteText(st.report, entry.view());
  WriteLineEnd(st.report);
}

// Writes `prefix` and the EntryText of `point_line` as one line.
void WriteEntry(MergeState& st, std::string_view prefix,
                std::string_view point_line) {
  WritePrefixed(st, prefix, EntryText(point_line));
}

// Hands the entry just written to the sink, if one takes them.
void TellEntry(MergeState& st, EntryKind kind, std::string_view old_line,
               std::string_view new_line) {
  if (st.sink.take == nullptr) return;
  st.sink.take(
      st.sink.context,
      {kind, st.in_node, NodeAddress(st.node_line.view()), old_line, new_line});
}

// The "was: "/"new: " entries of a changed pair, counted; when the texts
// they would show are equal (the lines differ in their keywords alone), the
// whole lines, so that the change shows.
void WriteChangedPair(MergeState& st, std::string_view old_line,
                      std::string_view new_line) {
  const std::string_view old_text = EntryText(old_line);
  const std::string_view new_text = EntryText(new_line);
  const bool whole = old_text == new_text;
  WritePrefixed(st, kWasPrefix, whole ? old_line : old_text);
  WritePrefixed(st, kNewPrefix, whole ? new_line : new_text);
  ++st.changed;
  TellEntry(st, EntryKind::kChanged, old_line, new_line);
}

// A one-sided entry for the side's current line, counted.
void ReportPoint(MergeState& st, ListSide& side) {
  WriteEntry(st, side.prefix, side.line);
  ++side.entries;
  const bool deleted = &side == &st.old_side;
  TellEntry(st, deleted ? EntryKind::kDeleted : EntryKind::kNew,
            deleted ? side.line : std::string_view{},
            deleted ? std::string_view{} : side.line);
}

// Writes the header of `boss_line`; on a sysop-list stop records its form
// and returns false.
bool WriteHeader(MergeState& st, std::string_view boss_line, StopForm form) {
  if (st.sink.take != nullptr) {
    Assign(st.node_line, boss_line);
    st.in_node = true;
  }
  if (WriteNodeHeader(st.report, st.sysop, boss_line)) return true;
  st.end = form == StopForm::kLong ? CompareEnd::kSysopEndedLong
                                   : CompareEnd::kSysopEndedShort;
  return false;
}

// Passes over the side's lines up to its next Boss line and keeps that line
// pending, the list's last line too: a node without points at the end of
// the list, which no comment need close.
void SeekBossLine(ListSide& side) {
  if (side.boss_pending) return;
  for (;;) {
    if (side.kind == LineKind::kBoss) {
      Assign(side.boss_line, side.line);
      side.boss_pending = true;
      return;
    }
    if (Exhausted(side)) return;
    Advance(side);
  }
}

// A Boss line that ended a node's lines is the next node's: it stays the
// side's pending Boss line, for the seek as for the rest of the list, also
// when it is the list's last line.
void KeepEndingBossLine(ListSide& side) {
  if (side.kind != LineKind::kBoss) return;
  Assign(side.boss_line, side.line);
  side.boss_pending = true;
}

// The side's pending Boss line is handled: the line read last, often that
// Boss line, is done with, so that a merge of ranges that goes on past a
// range's end seeks from the line after it.
void HandledBossLine(ListSide& side) {
  side.boss_pending = false;
  side.line = {};
  side.kind = LineKind::kComment;
}

// Reports the pending node as one that only this side's list holds, met while
// both lists go on: its header and every point. Ends on the next Boss line,
// which is then pending.
bool ReportOneSidedNode(MergeState& st, ListSide& side) {
  if (!WriteHeader(st, side.boss_line.view(), StopForm::kShort)) return false;
  WriteBlankLine(st);
  HandledBossLine(side);
  while (!Exhausted(side)) {
    Advance(side);
    LineKind kind = side.kind;
    if (kind == LineKind::kBoss) {
      KeepEndingBossLine(side);
      break;
    }
    if (kind == LineKind::kPoint) ReportPoint(st, side);
  }
  WriteBlankLine(st);
  return true;
}

// A node header met by ReportRestOfList, with a blank line on each side.
bool WriteHeaderInRest(MergeState& st, std::string_view boss_line,
                       StopForm form) {
  WriteBlankLine(st);
  if (!WriteHeader(st, boss_line, form)) return false;
  WriteBlankLine(st);
  return true;
}

// The other list is exhausted, so every point left in this side's list is
// reported under its node's header, from right after its current line to its
// end.
bool ReportRestOfList(MergeState& st, ListSide& side, StopForm form) {
  if (side.boss_pending) {
    HandledBossLine(side);
    if (!WriteHeaderInRest(st, side.boss_line.view(), form)) return false;
  }
  while (!Exhausted(side)) {
    Advance(side);
    switch (side.kind) {
      case LineKind::kComment:
        break;
      case LineKind::kBoss:
        if (!WriteHeaderInRest(st, side.line, form)) return false;
        break;
      case LineKind::kPoint:
        ReportPoint(st, side);
        break;
    }
  }
  return true;
}

// Writes the shared node's header before its first entry, followed by
// `blank_lines` blank lines; later calls for the same node write nothing.
bool WriteSharedHeaderOnce(MergeState& st, StopForm form, int blank_lines) {
  if (st.header_written) return true;
  if (!WriteHeader(st, st.old_side.boss_line.view(), form)) return false;
  for (int i = 0; i < blank_lines; ++i) WriteBlankLine(st);
  st.header_written = true;
  return true;
}

// A node's points end at the next Boss line or at the list's end (or its
// range's); a comment or an empty line among them ends nothing.
bool PointsEnded(ListSide& side) {
  return side.kind == LineKind::kBoss ||
         (side.kind == LineKind::kComment && Exhausted(side));
}

// The other list's points of the shared node have ended; reports this side's
// points of the node up to the end of its points.
bool ReportRestOfNode(MergeState& st, ListSide& side) {
  const int blank_lines = st.sysop.list != nullptr ? 2 : 1;
  for (;;) {
    if (PointsEnded(side)) return true;
    if (side.kind != LineKind::kPoint) {
      Advance(side);
      continue;
    }
    if (!WriteSharedHeaderOnce(st, StopForm::kLong, blank_lines)) return false;
    ReportPoint(st, side);
    Advance(side);
  }
}

// What one step through a shared node's points leaves: more to compare, the
// node done, or the comparison stopped by the sysop list.
enum class StepResult : uint8_t { kNext, kNodeDone, kStopped };

// One step through the points of a node both lists hold: passes over a
// comment, or hands the rest to ReportRestOfNode when one side's
// points have ended, or compares the two current points by number and
// reports the changed, the new or the deleted one.
StepResult StepSharedPoints(MergeState& st) {
  ListSide& old_side = st.old_side;
  ListSide& new_side = st.new_side;
  std::string_view old_line = old_side.line;
  std::string_view new_line = new_side.line;
  // The common step first: two equal point lines, the same point unchanged.
  if (st.same_lines ||
      (old_side.kind == LineKind::kPoint && new_side.kind == LineKind::kPoint &&
       old_line.size() == new_line.size() &&
       SameBytes(old_line.data(), new_line.data(), old_line.size()))) {
    st.same_lines = AdvanceBoth(old_side, new_side);
    return StepResult::kNext;
  }
  st.same_lines = false;
  const bool old_ended = PointsEnded(old_side);
  const bool new_ended = PointsEnded(new_side);
  // A comment among the points is passed over, wherever it stands.
  if (!old_ended && old_side.kind == LineKind::kComment) {
    Advance(old_side);
    return StepResult::kNext;
  }
  if (!new_ended && new_side.kind == LineKind::kComment) {
    Advance(new_side);
    return StepResult::kNext;
  }
  if (old_ended && new_ended) return StepResult::kNodeDone;
  if (old_ended || new_ended) {
    // The side whose points go on reports them.
    bool ran = ReportRestOfNode(st, old_ended ? new_side : old_side);
    return ran ? StepResult::kNodeDone : StepResult::kStopped;
  }
  const int32_t old_no = old_side.number;
  const int32_t new_no = new_side.number;
  if (old_no == new_no) {
    if (Compare(old_line, new_line) != 0) {
      if (!WriteSharedHeaderOnce(st, StopForm::kShort, 1))
        return StepResult::kStopped;
      WriteChangedPair(st, old_line, new_line);
    }
    Advance(old_side);
    Advance(new_side);
  } else if (old_no > new_no) {
    if (!WriteSharedHeaderOnce(st, StopForm::kShort, 1))
      return StepResult::kStopped;
    ReportPoint(st, new_side);
    Advance(new_side);
  } else {
    if (!WriteSharedHeaderOnce(st, StopForm::kShort, 1))
      return StepResult::kStopped;
    ReportPoint(st, old_side);
    Advance(old_side);
  }
  return StepResult::kNext;
}

// Both lists hold the pending node, Boss lines of one address; compares its
// Boss lines, then its points pairwise. Its block (the header, the entries, a
// closing blank line) is written only when something differs: Boss lines
// that differ in their fields are its first entries, a changed pair.
bool CompareSharedNode(MergeState& st) {
  st.header_written = false;
  st.same_lines = false;
  st.old_side.boss_pending = false;
  st.new_side.boss_pending = false;
  const std::string_view old_boss = st.old_side.boss_line.view();
  const std::string_view new_boss = st.new_side.boss_line.view();
  if (Compare(old_boss, new_boss) != 0) {
    if (!WriteSharedHeaderOnce(st, StopForm::kShort, 1)) return false;
    WritePrefixed(st, kWasPrefix, old_boss);
    WritePrefixed(st, kNewPrefix, new_boss);
    ++st.changed;
    TellEntry(st, EntryKind::kNodeChanged, old_boss, new_boss);
  }
  Advance(st.old_side);
  Advance(st.new_side);
  StepResult step;
  do {
    step = StepSharedPoints(st);
  } while (step == StepResult::kNext);
  if (step == StepResult::kStopped) return false;
  if (st.header_written) WriteBlankLine(st);
  KeepEndingBossLine(st.old_side);
  KeepEndingBossLine(st.new_side);
  return true;
}

// A merge of ranges goes on past the ranges' ends, if go_past says so, to
// the lists' own ends as the single pass; false when it stops.
bool GoPastRanges(MergeState& st) {
  if (st.range == nullptr) return true;  // gone past already
  MergeRange& range = *st.range;
  if (!range.go_past(range.context)) {
    range.stopped = true;
    return false;
  }
  for (ListSide* side : {&st.old_side, &st.new_side}) {
    if (side->stand_in) side->boss_pending = false;
    side->stand_in = false;
    side->at_range_end = false;
    side->ranged = false;
    side->range_end = nullptr;
    side->file.end_offset = INT64_MAX;
  }
  range.went_past = true;
  st.range = nullptr;
  return true;
}

// True when the side's list ended before its range's end: a byte 26, a
// failed read.
bool EndedEarly(ListSide& side) {
  // Exhausted may go on past the range's end, and then nothing ended early.
  return side.range_end != nullptr && Exhausted(side) &&
         side.range_end != nullptr &&
         (side.file.io->pending_error != 0 ||
          NextByteOffset(side.file) != side.range_end->end);
}

// What the merge of ranges does next.
enum class RangeStep : uint8_t { kGoOn, kDone, kStopped };

// A side read to its range's end stands in the next range's first Boss line
// as its pending one, not to be handled in this range; when both do (or a
// list is at its own end), the ranges are done. A list that ended early asks to
// go on as the single pass.
RangeStep MeetRangeEnds(MergeState& st) {
  if (EndedEarly(st.old_side) || EndedEarly(st.new_side)) {
    return GoPastRanges(st) ? RangeStep::kGoOn : RangeStep::kStopped;
  }
  for (ListSide* side : {&st.old_side, &st.new_side}) {
    if (side->range_end == nullptr || side->boss_pending || !Exhausted(*side))
      continue;
    if (st.range == nullptr) return RangeStep::kGoOn;  // went on past
    Assign(side->boss_line, side->range_end->next_boss);
    side->boss_pending = true;
    side->stand_in = true;
  }
  // A list at its own end is done with the range too: the single pass would
  // report the rest of the other, and the next range does.
  auto finished = [](ListSide& side) {
    return side.stand_in || (side.range_end == nullptr && Done(side));
  };
  const bool done = finished(st.old_side) && finished(st.new_side);
  return done && st.range != nullptr ? RangeStep::kDone : RangeStep::kGoOn;
}

// A merge of ranges that its give_up stops: the range is merged for
// nothing.
bool GivesUp(MergeRange& range) {
  if (range.give_up == nullptr || !range.give_up(range.context)) return false;
  range.stopped = true;
  return true;
}

// A merge of ranges that its pause stops before a node, to go on later.
bool Pauses(MergeRange& range) {
  return range.pause != nullptr && range.pause(range.context);
}

// Walks both lists to their ends: each cycle seeks both lists to their next
// Boss lines and handles at most one node, the one with the smaller address
// (CompareNodes), or both when the addresses are equal; once one list is
// exhausted, ReportRestOfList reports the other and ends the comparison. A
// merge of ranges ends where both ranges do, unless a node past a range's end
// comes first.
void MergeLists(MergeState& st) {
  ListSide& old_side = st.old_side;
  ListSide& new_side = st.new_side;
  for (;;) {
    if (st.range != nullptr) {
      RangeStep step = MeetRangeEnds(st);
      if (step != RangeStep::kGoOn) return;
      // Going on past the ranges' ends, which meeting them may do, ends the
      // range.
      if (st.range != nullptr && GivesUp(*st.range)) return;
      if (st.range != nullptr && Pauses(*st.range)) {
        st.paused = true;
        return;
      }
    }
    if (Done(old_side) || Done(new_side)) {
      ListSide& rest = Done(old_side) ? new_side : old_side;
      ReportRestOfList(st, rest,
                       &rest == &new_side ? StopForm::kLong : StopForm::kShort);
      if (st.range != nullptr && EndedEarly(rest) && GoPastRanges(st)) {
        continue;
      }
      return;
    }
    // Going on past a range's end, which a read at its end may do, drops a
    // Boss line that stood in: the cycle then seeks again.
    const MergeRange* range = st.range;
    SeekBossLine(old_side);
    if (Done(old_side) || st.range != range) continue;
    SeekBossLine(new_side);
    if (Done(new_side) || st.range != range) continue;
    int order =
        CompareNodes(old_side.boss_line.view(), new_side.boss_line.view());
    if ((order >= 0 && new_side.stand_in) ||
        (order <= 0 && old_side.stand_in)) {
      if (!GoPastRanges(st)) return;
      continue;
    }
    bool handled = order > 0   ? ReportOneSidedNode(st, new_side)
                   : order < 0 ? ReportOneSidedNode(st, old_side)
                               : CompareSharedNode(st);
    if (!handled) return;
  }
}

// Walks both lists to their ends and gives the entries the merge wrote.
ChangeCounts MergeAndCount(MergeState& st) {
  MergeLists(st);
  ChangeCounts counts;
  counts.new_count = st.new_side.entries;
  counts.deleted_count = st.old_side.entries;
  counts.changed_count = st.changed;
  return counts;
}

}  // namespace

// A merge of ranges that may pause: its state and the empty sysop list it
// looks names up in, where both outlive the call that started it.
struct PausedMerge {
  template <typename Make>
  explicit PausedMerge(Make make) : st(make(no_sysop)) {}
  SysopLookup no_sysop;
  MergeState st;
};

void PausedMergeEnd::operator()(PausedMerge* paused) const { delete paused; }

ChangeCounts MergeListRange(TextFile& old_list, TextFile& new_list,
                            TextFile& report, EditionCheck& old_check,
                            EditionCheck& new_check, MergeRange* range,
                            EntrySink sink, LineCounter* old_counter,
                            LineCounter* new_counter) {
  const bool ranged = range != nullptr;
  auto state = [&](SysopLookup& no_sysop) {
    return MergeState{
        .old_side = {.file = old_list,
                     .prefix = kDeletedPrefix,
                     .check = old_check,
                     .range_end = ranged ? range->old_end : nullptr,
                     .ranged = ranged,
                     .counter = old_counter},
        .new_side = {.file = new_list,
                     .prefix = kNewPrefix,
                     .check = new_check,
                     .range_end = ranged ? range->new_end : nullptr,
                     .ranged = ranged,
                     .counter = new_counter},
        .report = report,
        .sysop = no_sysop,
        .range = range,
        .sink = sink,
    };
  };
  if (ranged && range->pause != nullptr) {
    range->paused.reset(new PausedMerge(state));
    return GoOnWithRange(*range);
  }
  SysopLookup no_sysop;
  MergeState st = state(no_sysop);
  st.old_side.merge = &st;
  st.new_side.merge = &st;
  return MergeAndCount(st);
}

ChangeCounts GoOnWithRange(MergeRange& range) {
  MergeState& st = range.paused->st;
  st.old_side.merge = &st;
  st.new_side.merge = &st;
  st.paused = false;
  const ChangeCounts counts = MergeAndCount(st);
  if (!st.paused) range.paused.reset();
  return counts;
}

CompareResult CompareLists(TextFile& old_list, TextFile& new_list,
                           TextFile& report, SysopLookup& sysop,
                           LineChecks checks, EntrySink sink,
                           const ListCounting& counting) {
  EditionCheck old_check;
  EditionCheck new_check;
  PassCounter old_counter(counting);
  PassCounter new_counter(counting);
  MergeState st{
      .old_side = {.file = old_list,
                   .prefix = kDeletedPrefix,
                   .check = old_check,
                   .counter = old_counter.get()},
      .new_side = {.file = new_list,
                   .prefix = kNewPrefix,
                   .check = new_check,
                   .counter = new_counter.get()},
      .report = report,
      .sysop = sysop,
      .sink = sink,
  };
  // The new list's notes wait until the old list's are out, as when the
  // lists are checked one after the other.
  std::string new_notes;
  if (checks != LineChecks::kNone) {
    StartEditionCheck(old_check, *old_list.io->files, NoteName(old_list));
  }
  if (checks == LineChecks::kBoth) {
    StartEditionCheck(new_check, *new_list.io->files, NoteName(new_list));
    new_check.held = &new_notes;
  }
  CompareResult result;
  result.counts = MergeAndCount(st);
  FinishEditionCheck(old_check);
  FinishEditionCheck(new_check);
  WriteHeldNotes(*new_list.io->files, new_notes);
  // After the lists' notes, which tell the likely cause.
  if (st.end != CompareEnd::kComplete && sysop.list != nullptr) {
    const std::string_view disordered =
        old_check.counts[Problem::kNodeOutOfOrder] > 0   ? old_check.name.view()
        : new_check.counts[Problem::kNodeOutOfOrder] > 0 ? new_check.name.view()
                                                         : std::string_view{};
    NoteNoSysopLine(sysop, disordered);
  }
  result.end = st.end;
  result.old_problems = old_check.counts;
  result.new_problems = new_check.counts;
  result.old_counts = old_counter.Counts();
  result.new_counts = new_counter.Counts();
  return result;
}

}  // namespace quill
