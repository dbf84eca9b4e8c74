/*
 * Runs the whole program on files in memory and compares everything it writes to standard error
 * with the expected text, byte for byte. The helpers at the top build lists whose line numbers can
 * be worked out, because the expected notes quote them. Each case in the table at the end supplies
 * two lists, the way the new name reaches its file, and the notes in their order. The one test
 * body writes the lists and a configuration, runs, and also checks that the run completed, left a
 * statistics file and closed its handles.
 */
#include "driver/edition_notes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testing/memory_files.h"
#include "testing/one_processor.h"
#include "testing/run.h"

namespace quill {
namespace {

// A node of `points` points numbered from 1, closed by ";".
std::string Node(const std::string& address, int points) {
  // Takes points + 2 lines: the Boss line, one line for each point, and the closing semicolon.
  std::string text = "Boss," + address + "\r\n";
  for (int p = 1; p <= points; ++p) {
    text += "Point," + std::to_string(p) + ",Station,Town,Sysop_" +
            std::to_string(p) + ",-Unpublished-,9600,XA\r\n";
  }
  return text + ";\r\n";
}

// `count` nodes 2:5020/1 and on, two points each.
std::string Nodes(int count) {
  std::string text = ";A heading\r\n";
  for (int n = 1; n <= count; ++n) {
    text += Node("2:5020/" + std::to_string(n), 2);
  }
  return text;
}

// How the new list's name reaches the old list's file.
enum class NewList { kOwnFile, kSameName, kHardLink };

// One run and the notes expected from it. The new_list text is used only with kOwnFile; the other
// two choices read the old list's file, so their cases leave it empty. The members from
// new_list_is on have defaults, which lets a plain case stop after stderr_text.
struct NotesCase {
  const char* name;
  std::string old_list, new_list;
  std::string stderr_text;
  NewList new_list_is = NewList::kOwnFile;
  bool any_order = false;
  bool one_processor = false;  // the run on one processor: no thread beside
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const NotesCase& c, std::ostream* os) { *os << c.name; }

// A node whose point 5 stands twice with another point between.
const std::string kFiveTwice =
    "Boss,2:5020/1\r\n"
    "Point,5,E,Town,Sysop_E,-Unpublished-,9600,XA\r\n"
    "Point,3,C,Town,Sysop_C,-Unpublished-,9600,XA\r\n"
    "Point,5,NEW,Town,Sysop_N,-Unpublished-,9600,XA\r\n"
    ";\r\n";

// Thirteen points listed twice in one node, the first twelve numbers.
std::string ManyTwice() {
  std::string text = "Boss,2:5020/1\r\n";
  for (int round = 0; round < 2; ++round) {
    for (int p = 1; p <= 12; ++p) {
      text += "Point," + std::to_string(p) + ",S,T,N,-U-,9600\r\n";
    }
  }
  return text + "Point,1,S,T,N,-U-,9600\r\n;\r\n";
}

// What the streaming run says after points out of order in list `name`.
std::string PointConsequence(const std::string& name) {
  // Two notes, each with its own prefix and line end, expected after the notes on single points.
  return "quill: " + name +
         ": points out of order can be reported as deleted and again as new; "
         "sort the points of each node by their numbers\n"
         "quill: " +
         name +
         ": or put a line ANYORDER in the configuration, and quill compares "
         "the lists in canonical order\n";
}
// Starts at the colon, so that a case puts "quill: " and the list's name in front; kCut is used
// the same way.
const std::string kTwiceConsequence =
    ": the later line of a point listed twice can be reported as new or "
    "deleted; keep one line per point\n";
const std::string kCut =
    ": the last line has no line end; the file may be cut: fetch it again "
    "if so, or else end its last line with CR LF\n";

// The notes on kFiveTwice named under both keywords, with ANYORDER: those
// of the old list alone.
std::string OneFileUnderAnyOrder() {
  return "quill: NEW.PNT: NEWPOINTLIST names the same file as OLDPOINTLIST "
         "OLD.PNT, so the report shows no change; name the previous edition "
         "in OLDPOINTLIST\n"
         "quill: OLD.PNT:4: point 5 listed twice in node 2:5020/1, first on "
         "line 2\n"
         "quill: OLD.PNT" +
         kTwiceConsequence +
         "quill: OLD.PNT: 0 nodes and 1 points not in order; compared in "
         "canonical order\n";
}

// Holds no state: each case builds its own MemoryFiles in the test body.
class EditionNotesTest : public ::testing::TestWithParam<NotesCase> {};

// The notes of a whole run; the run completes as always, with its record.
TEST_P(EditionNotesTest, SaysWhatIsWrongWithAnEdition) {
  const NotesCase& c = GetParam();
  MemoryFiles files;
  // Stored before the switch, because the hard link needs an existing file to point to.
  files.Put("OLD.PNT", c.old_list);
  std::string new_name = "NEW.PNT";
  switch (c.new_list_is) {
    case NewList::kOwnFile:
      files.Put("NEW.PNT", c.new_list);
      break;
    case NewList::kSameName:
      // No NEW.PNT is made here; both keywords name OLD.PNT, so the expected note carries that
      // name twice.
      new_name = "OLD.PNT";
      break;
    case NewList::kHardLink:
      files.Link("OLD.PNT", "NEW.PNT");
      break;
  }
  files.Put("quill.cfg",
            "OLDPOINTLIST OLD.PNT\r\nNEWPOINTLIST " + new_name +
                "\r\nOUTFILE REPORT.TXT\r\nSTATFILE STATS.DAT\r\n" +
                (c.any_order ? "ANYORDER\r\n" : "") + "COMPLETE.\r\n");
  // Optional, so that the restriction to one processor exists only for the cases that ask for it
  // and lasts through RunOn.
  std::optional<OneProcessor> held;
  if (c.one_processor) held.emplace();
  const int code = RunOn(files, {});
  // Ends the restriction before the checks; it does nothing when none was made.
  held.reset();
  const std::string& notes = files.standard_error;
  EXPECT_EQ(code, kExitComplete) << files.standard_output;
  // The whole text is compared, so a missing, extra or reordered note fails, and an empty
  // expectation demands silence.
  EXPECT_EQ(notes, c.stderr_text);
  // Notes are no failure: the statistics file must exist even after a run that wrote some.
  EXPECT_NE(files.Get("STATS.DAT"), "<missing>");
  EXPECT_EQ(files.OpenHandles(), 0);
}

// The cases sit on both sides of each limit: 2 nodes of 4 are silent, 2 of 5 are noted.
// ACutLastLine has two Boss lines in either list, so only the missing line end is noted. Where
// both keywords reach one file, the notes on its contents are expected once, under OLD.PNT.
INSTANTIATE_TEST_SUITE_P(
    Runs, EditionNotesTest,
    ::testing::Values(
        NotesCase{"ACleanPairSaysNothing", Nodes(3), Nodes(4), ""},
        NotesCase{"HalfTheNodesIsNoNote", Nodes(4), Nodes(2), ""},
        NotesCase{"AnEmptyNewEdition", Nodes(3), "",
                  "quill: NEW.PNT: no node, against 3 in OLD.PNT; the report "
                  "shows the nodes it lacks as deleted; check that NEW.PNT is "
                  "the whole edition, and compare again\n"},
        NotesCase{"AnOldEditionOfCommentsOnly", ";Nothing yet\r\n", Nodes(1),
                  "quill: OLD.PNT: no node, against 1 in NEW.PNT; the report "
                  "shows the nodes it lacks as new; check that OLD.PNT is the "
                  "whole edition, and compare again\n"},
        NotesCase{"BothEmptySayNothing", "", "", ""},
        NotesCase{"FewerThanHalf", Nodes(5), Nodes(2),
                  "quill: NEW.PNT: 2 nodes, fewer than half the 5 of OLD.PNT; "
                  "the report shows the nodes it lacks as deleted; check that "
                  "NEW.PNT is the whole edition, and compare again\n"},
        NotesCase{"ACutLastLine", Nodes(2),
                  Nodes(1) + "Boss,2:5020/2\r\nPoint,1,Station,To",
                  "quill: NEW.PNT" + kCut},
        NotesCase{"AnEndByte26IsAnEnd", Nodes(2), Nodes(2) + ";\x1A", ""},
        NotesCase{"ALastCommentWithoutLineEnd", Nodes(2) + ";", Nodes(2),
                  "quill: OLD.PNT" + kCut},
        NotesCase{"OneFileByName", Nodes(2), "",
                  "quill: OLD.PNT: NEWPOINTLIST names the same file as "
                  "OLDPOINTLIST OLD.PNT, so the report shows no change; name "
                  "the previous edition in OLDPOINTLIST\n",
                  NewList::kSameName},
        NotesCase{"OneFileByLinkAndItsNotesOnce",
                  kFiveTwice + "Boss,2:5020/2\r\n;", "",
                  "quill: NEW.PNT: NEWPOINTLIST names the same file as "
                  "OLDPOINTLIST OLD.PNT, so the report shows no change; name "
                  "the previous edition in OLDPOINTLIST\n"
                  "quill: OLD.PNT:3: point 3 out of order in node 2:5020/1\n"
                  "quill: OLD.PNT:4: point 5 listed twice in node 2:5020/1, "
                  "first on line 2\n" +
                      PointConsequence("OLD.PNT") + "quill: OLD.PNT" + kCut,
                  NewList::kHardLink},
        NotesCase{"OneFileUnderAnyOrderItsNotesOnce", kFiveTwice, "",
                  OneFileUnderAnyOrder(), NewList::kHardLink, true},
        // No thread beside the run: the lists are held one after the other.
        NotesCase{"OneFileUnderAnyOrderOnOneProcessorItsNotesOnce", kFiveTwice,
                  "", OneFileUnderAnyOrder(), NewList::kHardLink, true, true},
        NotesCase{"TwiceApartInTheStreamingRun", Nodes(1), kFiveTwice,
                  "quill: NEW.PNT:3: point 3 out of order in node 2:5020/1\n"
                  "quill: NEW.PNT:4: point 5 listed twice in node 2:5020/1, "
                  "first on line 2\n" +
                      PointConsequence("NEW.PNT")},
        NotesCase{"TwiceApartUnderAnyOrder", Nodes(1), kFiveTwice,
                  "quill: NEW.PNT:4: point 5 listed twice in node 2:5020/1, "
                  "first on line 2\n"
                  "quill: NEW.PNT" +
                      kTwiceConsequence +
                      "quill: NEW.PNT: 0 nodes and 1 points not in order; "
                      "compared in canonical order\n",
                  NewList::kOwnFile, true},
        NotesCase{"TenTwiceThenHowManyMore", Nodes(1), ManyTwice(),
                  [] {
                    // Built by a lambda called on the spot, since the ten notes differ only in
                    // their numbers.
                    std::string notes;
                    for (int p = 1; p <= 10; ++p) {
                      notes += "quill: NEW.PNT:" + std::to_string(p + 13) +
                               ": point " + std::to_string(p) +
                               " listed twice in node 2:5020/1, first on "
                               "line " +
                               std::to_string(p + 1) + "\n";
                    }
                    return notes +
                           "quill: NEW.PNT: and 3 more points out of order "
                           "or listed twice\n"
                           "quill: NEW.PNT" +
                           kTwiceConsequence;
                  }(),
                  NewList::kOwnFile, true}),
    [](const ::testing::TestParamInfo<NotesCase>& info) {
      // Becomes part of the test's name, so each case needs a unique name of letters, digits or
      // underscores.
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace quill
