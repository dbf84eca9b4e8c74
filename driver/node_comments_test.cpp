// Comments and empty lines among a node's points, at every place of a
// block in either list or both: the report, its counts and the totals are
// those of the lists without them, compared as they are and in canonical
// order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "count/count_pass.h"
#include "count/seen_names.h"
#include "testing/list_files.h"
#include "testing/plain_count.h"

namespace quill {
namespace {

using Lines = std::vector<std::string>;

std::string Bytes(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The points the count takes from `bytes`.
int64_t CountedPoints(const std::string& bytes) {
  MemoryDisk disk;
  TextFile list{disk.io};
  OpenWith(disk, list, "list.pnt", bytes);
  SeenNames seen;
  const int64_t points = CountPlainly(list, {}, seen).points;
  CloseTextFile(list);
  return points;
}

// Two editions of a node with changed, kept, deleted and new points, in
// both forms of the format; the lines after the first node's Boss line up
// to the next one are where a comment can stand.
struct Form {
  const char* name;
  Lines old_list;
  Lines new_list;
};

const Form kForms[] = {
    {"closed blocks",
     {";List", "Boss,1:1/1", "Point,1,A", "Point,2,B", "Point,3,C", "Point,5,E",
      ";", "Boss,1:1/2", "Point,1,X", ";"},
     {";List", "Boss,1:1/1", "Point,1,A", "Point,2,B2", "Point,3,C",
      "Point,4,D", ";", "Boss,1:1/2", "Point,1,X", ";"}},
    {"standard form",
     {";List", "Boss,1:1/1", ",1,A", ",2,B", ",3,C", ",5,E", "Boss,1:1/2",
      ",1,X"},
     {";List", "Boss,1:1/1", ",1,A", ",2,B2", ",3,C", ",4,D", "Boss,1:1/2",
      ",1,X"}},
};

const char* const kComments[] = {"", ";", "; S moved", ";Point 3 follows"};

// `lines` with `comment` before line `at` (from 2, right after the first
// Boss line, to its end).
Lines With(Lines lines, size_t at, const std::string& comment) {
  lines.insert(lines.begin() + static_cast<long>(at), comment);
  return lines;
}

void ExpectSame(const Compared& got, const Compared& want) {
  EXPECT_EQ(got.report, want.report);
  EXPECT_EQ(got.counts.new_count, want.counts.new_count);
  EXPECT_EQ(got.counts.deleted_count, want.counts.deleted_count);
  EXPECT_EQ(got.counts.changed_count, want.counts.changed_count);
}

TEST(NodeCommentsTest, ACommentAnywhereAmongThePointsChangesNothing) {
  for (const Form& form : kForms) {
    const std::string old_bytes = Bytes(form.old_list);
    const std::string new_bytes = Bytes(form.new_list);
    const Compared want = CompareBytes(old_bytes, new_bytes);
    ASSERT_EQ(want.counts.changed_count, 1);
    ASSERT_EQ(want.counts.new_count, 1);
    ASSERT_EQ(want.counts.deleted_count, 1);
    for (const std::string comment : kComments) {
      for (int side = 0; side < 3; ++side) {
        // Every place from right after the Boss line to the list's end.
        const size_t places =
            side == 1 ? form.new_list.size() : form.old_list.size();
        for (size_t at = 2; at <= places; ++at) {
          SCOPED_TRACE(std::string(form.name) + ", \"" + comment +
                       "\" before line " + std::to_string(at + 1) +
                       (side == 0   ? " of the old list"
                        : side == 1 ? " of the new list"
                                    : " of both"));
          const Lines old_lines =
              side != 1 ? With(form.old_list, at, comment) : form.old_list;
          const Lines new_lines = side != 0 && at <= form.new_list.size()
                                      ? With(form.new_list, at, comment)
                                      : form.new_list;
          const std::string o = Bytes(old_lines);
          const std::string n = Bytes(new_lines);
          ExpectSame(CompareBytes(o, n), want);
          ExpectSame(CompareBytes(o, n, true),
                     CompareBytes(old_bytes, new_bytes, true));
          EXPECT_EQ(CountedPoints(o), CountedPoints(old_bytes));
          EXPECT_EQ(CountedPoints(n), CountedPoints(new_bytes));
        }
      }
    }
  }
}

// A node that only one list holds, its points broken by comments: each
// point is reported once, as the count counts it.
TEST(NodeCommentsTest, ANodeOfOneListReportsWhatTheCountCounts) {
  const std::string old_bytes =
      Bytes({"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/3", "Point,1,Z", ";"});
  for (const std::string comment : kComments) {
    SCOPED_TRACE("\"" + comment + "\"");
    const std::string new_bytes = Bytes(
        {"Boss,1:1/1", "Point,1,A", ";", "Boss,1:1/2", comment, "Point,1,X",
         comment, "Point,2,Y", comment, "Boss,1:1/3", "Point,1,Z", ";"});
    const Compared got = CompareBytes(old_bytes, new_bytes);
    EXPECT_EQ(got.report,
              Bytes({"Boss,1:1/2", "", "new: 1,X", "new: 2,Y", ""}));
    EXPECT_EQ(got.counts.new_count,
              CountedPoints(new_bytes) - CountedPoints(old_bytes));
  }
}

}  // namespace
}  // namespace quill
