/*
 * Checks a point list line by line and turns nodes and points out of order or listed twice,
 * foreign keywords and cut lines into notes. StartEditionCheck resets the state, CheckUncommonLine
 * counts a line and hands it to the Boss or the point check, and FinishEditionCheck sums up once
 * the lines are through. Count decides whether a problem still gets a line of its own. For a list
 * read in ranges, a check counts silently until TakeCarry joins it to the state that CarryOf took
 * after the lines before.
 */
#include "compare/edition_check.h"

#include <utility>

#include "platform/diagnostics.h"

namespace quill {
namespace {

// The kinds that share one cap: node order, point order, non-Point lines,
// cut lines.
constexpr int kKindCount = 4;

// The kind, 0 to 3, whose cap `problem` uses up. It also indexes kMoreOf, so the two must keep the
// same order. Out of order and listed twice share a cap: 11 nodes of the first and 1 of the second
// make 12 of kind 0.
int CapOf(Problem problem) {
  switch (problem) {
    case Problem::kNodeOutOfOrder:
    case Problem::kNodeTwice:
      return 0;
    case Problem::kPointOutOfOrder:
    case Problem::kPointTwice:
      return 1;
    case Problem::kNotPointLine:
      return 2;
    case Problem::kLineCut:
      return 3;
  }
  // Reached only by a value that is no enumerator. With no default above, a compiler can warn when
  // a new enumerator is left out of the switch.
  return 3;
}

bool IsOutOfOrder(Problem problem) {
  return problem == Problem::kNodeOutOfOrder ||
         problem == Problem::kPointOutOfOrder;
}

// The problems of a kind met so far that are shown, one line each, up to
// the cap: with `order_noted` those out of order are only counted.
int32_t KindCount(const EditionCheck& check, int kind) {
  // Summed from the counts on each call, so no second counter has to be kept in step or carried
  // between ranges.
  int32_t sum = 0;
  for (int p = 0; p < kProblemCount; ++p) {
    const auto problem = static_cast<Problem>(p);
    if (check.order_noted && IsOutOfOrder(problem)) continue;
    if (CapOf(problem) == kind) sum += check.counts.of[p];
  }
  return sum;
}

// What "and N more" goes on with, per kind.
constexpr std::string_view kMoreOf[kKindCount] = {
    " more nodes out of order or listed twice",
    " more points out of order or listed twice",
    " more point lines that are not Point lines",
    " more lines cut to 255 bytes",
};

// Writes `note` to standard error, or to the check's held notes.
void Show(const EditionCheck& check, Note& note) {
  WriteNote(*check.files, note, check.held);
}

// Show of a note in one piece: the list's name, `line` when above 0, and
// `text`.
void Show(const EditionCheck& check, int32_t line, std::string_view text) {
  Note note;
  BeginNote(note, check.name.view(), line);
  AddText(note, text);
  Show(check, note);
}

// Counts `problem`; true when its line is still to be shown.
bool Count(EditionCheck& check, Problem problem) {
  // Counted before the tests below, because NoProblem and the closing summary also need the
  // problems that were not shown.
  ++check.counts.of[static_cast<int>(problem)];
  if (check.silent) return false;
  if (check.order_noted && IsOutOfOrder(problem)) return false;
  // The sum already includes this problem: the tenth of its kind gives 10 <= 10 and is shown, the
  // eleventh is not.
  return KindCount(check, CapOf(problem)) <= kNotesPerKind;
}

// Compares a Boss line with the one just before it, not with the greatest so far: 1:1/1, 1:1/3,
// 1:1/2, 1:1/4 gives one note, for 1:1/2. A node that comes back after another one is therefore
// judged by order alone, not as listed twice.
void CheckBossLine(EditionCheck& check, std::string_view line) {
  if (check.boss_line_number > 0) {
    int order = CompareNodes(line, check.boss_line.view());
    if (order <= 0) {
      Problem problem =
          order == 0 ? Problem::kNodeTwice : Problem::kNodeOutOfOrder;
      if (Count(check, problem)) {
        Note note;
        BeginNote(note, check.name.view(), check.line_base + check.line_number);
        if (order == 0) {
          AddText(note, "node listed twice: ");
          AddText(note, NodeAddress(line));
          AddText(note, ", as on line ");
        } else {
          AddText(note, "node out of order: ");
          AddText(note, NodeAddress(line));
          AddText(note, " after ");
          AddText(note, NodeAddress(check.boss_line.view()));
          AddText(note, " on line ");
        }
        // Both line numbers count from the start of the range; line_base makes them numbers of the
        // whole list.
        AddNumber(note, check.line_base + check.boss_line_number);
        Show(check, note);
      }
    }
  }
  // Replaced after the note is built, since the note still names the earlier node.
  Assign(check.boss_line, line);
  check.boss_line_number = check.line_number;
  // With this false, the previous node's point_min, point_max and point_number are not looked at,
  // so they need no reset.
  check.point_seen = false;
  NextNode(check.points);
}

// Judges a point by its node's numbers so far. For 5, 3, 5, 9, 4, 6 the 3 is out of order, the
// second 5 is listed twice, 9 is a new greatest, 4 is out of order after 9, and 6 passes because
// it is new and greater than the 4 before it.
void CheckPointLine(EditionCheck& check, std::string_view line,
                    int32_t number) {
  // "Point", a status or the empty keyword of the standard form are the
  // point lines the comparison and the count expect.
  if (!IsPointKeywordLine(line) && KeywordOf(line) == PointKeyword::kOther) {
    if (Count(check, Problem::kNotPointLine)) {
      Note note;
      BeginNote(note, check.name.view(), check.line_base + check.line_number);
      AddText(note, "not a Point line; its number reads as ");
      AddNumber(note, number);
      Show(check, note);
    }
  }
  // Points before the first Boss line belong to no node.
  if (check.boss_line_number == 0) return;
  // A number past either end of the node's numbers so far is new to it.
  const bool below = check.point_seen && number < check.point_min;
  const bool inside = check.point_seen && !below && number <= check.point_max;
  // 0 can stand for a number the node has not had, because line numbers start at 1.
  const int32_t first_line = inside ? FirstLineOf(check.points, number) : 0;
  const bool twice = first_line > 0;
  // A repeat counts as listed twice even when it is also smaller than the number before, so a line
  // is not counted under both.
  const bool out_of_order =
      !twice && check.point_seen && number < check.point_number;
  if ((twice || out_of_order) &&
      Count(check, twice ? Problem::kPointTwice : Problem::kPointOutOfOrder)) {
    Note note;
    BeginNote(note, check.name.view(), check.line_base + check.line_number);
    AddText(note, "point ");
    AddNumber(note, number);
    AddText(note, twice ? " listed twice in node " : " out of order in node ");
    AddText(note, NodeAddress(check.boss_line.view()));
    if (twice) {
      AddText(note, ", first on line ");
      AddNumber(note, check.line_base + first_line);
    }
    Show(check, note);
  }
  // A number listed twice keeps the line it was first met on.
  if (below) {
    AddDescendingPoint(check.points, number, check.line_number);
  } else if (!twice) {
    AddPoint(check.points, number, check.line_number);
  }
  // The node's first point sets both ends, which works only while point_seen is still false;
  // setting it earlier would leave the ends of the previous node in use.
  if (!check.point_seen || number > check.point_max) check.point_max = number;
  if (!check.point_seen || below) check.point_min = number;
  check.point_seen = true;
  // Set for repeats and misplaced points too, as the next line is judged against the one directly
  // before it.
  check.point_number = number;
}

}  // namespace

void StartEditionCheck(EditionCheck& check, FileSystem& files,
                       std::string_view name, bool order_noted) {
  // The points' memory of an earlier start is kept: a range's thread starts
  // its checks again for each range without allocating.
  NodePoints points = std::move(check.points);
  // This also clears `held` and `silent`, so HoldNotes and StartSilently have to come after the
  // start.
  check = EditionCheck{};
  check.points.run = std::move(points.run);
  check.points.slots = std::move(points.slots);
  check.files = &files;
  StartNodePoints(check.points);
  Assign(check.name, name);
  check.active = true;
  check.order_noted = order_noted;
}

void CheckUncommonLine(EditionCheck& check, std::string_view line,
                       LineKind kind, int32_t number, bool cut) {
  // Comment lines count as well, so the numbers in the notes are those of the list's lines.
  ++check.line_number;
  // A cut line still goes through the check of its kind below and can be counted there again.
  if (cut && Count(check, Problem::kLineCut)) {
    Show(check, check.line_base + check.line_number, "line cut to 255 bytes");
  }
  switch (kind) {
    case LineKind::kComment:
      return;
    case LineKind::kBoss:
      CheckBossLine(check, line);
      return;
    case LineKind::kPoint:
      CheckPointLine(check, line, number);
      return;
  }
}

void FinishEditionCheck(const EditionCheck& check) {
  if (!check.active) return;
  const std::string_view name = check.name.view();
  for (int kind = 0; kind < kKindCount; ++kind) {
    // 13 nodes out of order leave 3 unshown. With order_noted those out of order are not in the
    // sum; the last note gives their number.
    int32_t unshown = KindCount(check, kind) - kNotesPerKind;
    if (unshown <= 0) continue;
    Note note;
    BeginNote(note, name, 0);
    AddText(note, "and ");
    AddNumber(note, unshown);
    AddText(note, kMoreOf[kind]);
    Show(check, note);
  }
  const ProblemCounts& counts = check.counts;
  const int32_t nodes = counts[Problem::kNodeOutOfOrder];
  const int32_t points = counts[Problem::kPointOutOfOrder];
  const bool warn_order = !check.order_noted;
  // The warning about order takes the place of the one about nodes listed twice. With order_noted
  // that one can still appear.
  if (warn_order && nodes > 0) {
    Show(check, 0,
         "nodes out of order can be reported as deleted and again as "
         "new; sort the blocks byte-wise (Boss,2:5020/10 before "
         "Boss,2:5020/9)");
  } else if (counts[Problem::kNodeTwice] > 0) {
    Show(check, 0,
         "the later block of a node listed twice can be reported as a "
         "node of its own; keep one block per node");
  }
  if (warn_order && points > 0) {
    Show(check, 0,
         "points out of order can be reported as deleted and again as "
         "new; sort the points of each node by their numbers");
  } else if (counts[Problem::kPointTwice] > 0) {
    Show(check, 0,
         "the later line of a point listed twice can be reported as "
         "new or deleted; keep one line per point");
  }
  // Repeats alone end here: ANYORDER is offered for order.
  if (nodes == 0 && points == 0) return;
  if (warn_order) {
    Show(check, 0,
         "or put a line ANYORDER in the configuration, and quill "
         "compares the lists in canonical order");
    return;
  }
  Note note;
  BeginNote(note, name, 0);
  AddNumber(note, nodes);
  AddText(note, " nodes and ");
  AddNumber(note, points);
  AddText(note, " points not in order; compared in canonical order");
  Show(check, note);
}

CheckCarry CarryOf(const EditionCheck& check) {
  CheckCarry carry;
  carry.lines = check.line_base + check.line_number;
  carry.boss_line = check.boss_line;
  carry.boss_line_number =
      check.boss_line_number > 0 ? check.line_base + check.boss_line_number : 0;
  carry.counts = check.counts;
  carry.held = check.held;
  return carry;
}

void HoldNotes(EditionCheck& check, std::string& held) { check.held = &held; }

void StartSilently(EditionCheck& check) { check.silent = true; }

void TakeCarry(EditionCheck& check, const CheckCarry& carry) {
  if (check.line_number == 0) {
    // The carry's numbers already count from the list's start, hence the base of 0; the next Boss
    // line is then compared with the carry's.
    check.line_number = carry.lines;
    check.line_base = 0;
    check.boss_line = carry.boss_line;
    check.boss_line_number = carry.boss_line_number;
  } else {
    check.line_base = carry.lines;
  }
  // Replaces the range's counts instead of adding to them, so problems counted silently would drop
  // out; NoProblem tells beforehand whether there are any.
  check.counts = carry.counts;
  check.held = carry.held;
  check.silent = false;
}

// Unlike TakeCarry, this discards the lines the check has already counted, and it leaves `silent`
// as it was.
void PutAt(EditionCheck& check, const CheckCarry& carry) {
  check.line_base = 0;
  check.line_number = carry.lines;
  check.boss_line = carry.boss_line;
  check.boss_line_number = carry.boss_line_number;
  check.counts = carry.counts;
  check.held = carry.held;
  check.point_seen = false;
}

bool NoProblem(const EditionCheck& check) {
  for (int32_t n : check.counts.of) {
    if (n != 0) return false;
  }
  return true;
}

bool FollowsInOrder(const EditionCheck& check, std::string_view first,
                    const CheckCarry& carry) {
  // Either the range has no line checked yet or no Boss line came before it, so there is no pair
  // to compare.
  if (check.line_number == 0 || carry.boss_line_number == 0) return true;
  // An equal address is refused too, because the single pass would count it as a node listed
  // twice.
  return CompareNodes(first, carry.boss_line.view()) > 0;
}

}  // namespace quill
