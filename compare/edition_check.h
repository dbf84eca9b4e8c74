// The checks of one list against the layout the comparison needs: nodes in
// ascending byte-wise order of their addresses (CompareNodes), points in
// ascending order of their numbers within a node, point lines of the keywords
// "Point", "Pvt", "Hold", "Down" or none, and lines of at most 255 bytes. The
// comparison goes on as its rules say; what the checks find goes to standard
// error, at most ten lines of each kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "compare/node_points.h"
#include "platform/file_system.h"
#include "platform/fixed_str.h"
#include "pointlist/boss_line.h"
#include "pointlist/line_kind.h"
#include "pointlist/point_fields.h"

namespace quill {

// What a line can break of the layout.
enum class Problem : uint8_t {
  kNodeOutOfOrder,   // a node's address smaller than the one before it
  kNodeTwice,        // a node's address equal to the one before it
  kPointOutOfOrder,  // a point number smaller than the one before it
  kPointTwice,       // a point number the node has had before
  kNotPointLine,     // a point line of another keyword
  kLineCut,          // a line longer than 255 bytes
};
inline constexpr int kProblemCount = 6;

// The lines shown of each kind (nodes, points, non-Point lines, cut lines)
// before the rest is only counted.
inline constexpr int32_t kNotesPerKind = 10;

// How often each problem was met in one list.
struct ProblemCounts {
  int32_t of[kProblemCount] = {};
  int32_t operator[](Problem p) const { return of[static_cast<int>(p)]; }
};

// One list's check while the comparison reads it.
struct EditionCheck {
  FileSystem* files = nullptr;  // whose standard error takes the notes
  // When set, the notes are appended here, each with its LF, instead: the
  // new list's wait until the old list's are out.
  std::string* held = nullptr;
  Str255 name;                   // the list's path, as the notes give it
  int32_t line_number = 0;       // of the line checked last, from 1
  Str255 boss_line;              // the Boss line checked last
  int32_t boss_line_number = 0;  // its line number; 0 before the first
  bool point_seen = false;       // the node has had a point line
  int32_t point_number = 0;      // the number of the node's last point line
  int32_t point_max = 0;         // the greatest number the node has had
  int32_t point_min = 0;         // and the smallest
  NodePoints points;             // every number the node has had
  ProblemCounts counts;
  bool active = false;  // started: its lines are checked
  // The list is compared in canonical order (ANYORDER): nodes and points out
  // of order are only counted, and one note at the end sums them up.
  bool order_noted = false;
  // The check of one range of the list, read ahead of its turn: problems are
  // counted, never shown (see compare/ranged_compare.h). Set and cleared
  // only by the carry's functions below.
  bool silent = false;
  int32_t line_base = 0;  // the lines before the first one checked
};

// Starts the check of the list named `name`, before its first line, with
// its notes for the standard error of `files`; `order_noted` when the list
// will be compared in canonical order.
void StartEditionCheck(EditionCheck& check, FileSystem& files,
                       std::string_view name, bool order_noted = false);

// CheckLine for every line but the common one.
void CheckUncommonLine(EditionCheck& check, std::string_view line,
                       LineKind kind, int32_t number, bool cut);

// The common line's bookkeeping: a point line whose number is greater than
// every number of its node so far, so new to the node and in order.
inline void CountAscendingPoint(EditionCheck& check, int32_t number) {
  ++check.line_number;
  check.point_number = number;
  check.point_max = number;
  AddAscendingPoint(check.points, number, check.line_number);
}

// In a list compared in canonical order, the common line of a node kept in
// reverse: a point line whose number is smaller than every number of its
// node so far, so new to the node and out of order, only counted.
inline void CountDescendingPoint(EditionCheck& check, int32_t number) {
  ++check.line_number;
  ++check.counts.of[static_cast<int>(Problem::kPointOutOfOrder)];
  check.point_number = number;
  check.point_min = number;
  AddDescendingPoint(check.points, number, check.line_number);
}

// CheckLine of a line that IsPointKeywordLine takes and that was not cut,
// of the PointNumber `number`: the common line costs two compares, and in
// a list compared in canonical order a node kept in reverse two more.
inline void CheckPointKeywordLine(EditionCheck& check, std::string_view line,
                                  int32_t number) {
  if (!check.active) return;
  if (check.point_seen && number > check.point_max) {
    CountAscendingPoint(check, number);
    return;
  }
  if (check.order_noted && check.point_seen && number < check.point_min) {
    CountDescendingPoint(check, number);
    return;
  }
  CheckUncommonLine(check, line, LineKind::kPoint, number, false);
}

// Checks the list's next line, of `kind` and with the PointNumber `number`
// (both as the comparison takes them); `cut` says it had more than 255
// bytes. Writes a note for each of the first problems of a kind.
inline void CheckLine(EditionCheck& check, std::string_view line, LineKind kind,
                      int32_t number, bool cut) {
  if (kind == LineKind::kPoint && !cut && IsPointKeywordLine(line)) {
    CheckPointKeywordLine(check, line, number);
    return;
  }
  if (!check.active) return;
  CheckUncommonLine(check, line, kind, number, cut);
}

// Where a list's check stands between two ranges of the list (see
// compare/ranged_compare.h): as the single pass's check stands at the later
// range's first line.
struct CheckCarry {
  int32_t lines = 0;  // the lines before
  Str255 boss_line;   // the Boss line checked last
  int32_t boss_line_number = 0;
  ProblemCounts counts;
  std::string* held = nullptr;  // where the notes wait, when they do
};

// Makes the notes of `check` wait in `held`, each with its LF, until the
// other list's are out.
void HoldNotes(EditionCheck& check, std::string& held);

// The carry after the lines `check` has checked, those of the ranges
// before it included.
CheckCarry CarryOf(const EditionCheck& check);

// Starts `check`, made silent for a range read ahead of its turn, on the
// range's first line.
void StartSilently(EditionCheck& check);

// Makes the silent check of a range go on from `carry`, as if it had
// checked the lines before: one that has checked no line takes the carry's
// whole state, one that has counts its lines after the carry's and its
// problems on from the carry's; it shows its notes from now on, where the
// carry's wait.
void TakeCarry(EditionCheck& check, const CheckCarry& carry);

// Puts `check` where `carry` says, to check on from a range's first line
// with no line of the range checked yet.
void PutAt(EditionCheck& check, const CheckCarry& carry);

// Whether `check`, of a range that has checked its lines so far silently,
// met no problem.
bool NoProblem(const EditionCheck& check);

// Whether the range's first Boss line `first`, already checked as the
// range's first, follows the carry's last one in order (CompareNodes), as
// the single pass's check wants it.
bool FollowsInOrder(const EditionCheck& check, std::string_view first,
                    const CheckCarry& carry);

// Writes how many problems of each kind went unshown, and once what the
// comparison makes of nodes and points out of order and how ANYORDER helps;
// with `order_noted`, one line of how many were out of order instead.
// Nothing for a check never started.
void FinishEditionCheck(const EditionCheck& check);

}  // namespace quill
