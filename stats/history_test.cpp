/*
 * Checks the way from a statistics file's bytes to records and warnings, starting from what quill
 * itself writes. LoadFileBytes brings in the bytes, ParseStatHistory cuts them into lines, and
 * ReadStatLine judges a single line; the first test runs loading and parsing together, the later
 * ones take each step alone. Many malformed lines come from Edit, which changes one spot of the
 * well-formed kGood, so an expected reason can be traced to that spot. The files live in a
 * MemoryFiles, which also plays standard input and failing reads.
 */
#include "stats/history.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/record_append.h"
#include "platform/text_file.h"
#include "stats/test_records.h"
#include "testing/example_record.h"
#include "testing/memory_files.h"

namespace quill {
namespace {

// Uses EXPECT rather than ASSERT, so one call reports each count that differs; the date and the
// field index in the message tell which one it was.
void ExpectSameRecord(const StatRecord& got, const StatRecord& want) {
  EXPECT_EQ(got.date_text.view(), want.date_text.view());
  for (int i = 0; i < kStatFieldCount; ++i) {
    EXPECT_EQ(got.values[i], want.values[i])
        << want.date_text.view() << " field " << i;
  }
}

// A well-formed record: the example day.
const std::string kGood = kExampleRecordLine;

TEST(StatHistoryTest, ReadsBackWhatQuillWrites) {
  // The values probe what a line can carry: zeros, negative counts, both extremes of 32 bits, a
  // date with a comma and a space in it, and a date of 30 bytes, the longest that is accepted.
  const std::vector<StatRecord> written = {
      MakeRecord("12/19/00", {120, 121, 1500, 1510, 3, 13, 900, 905, 7}),
      MakeRecord("19.12.2000", {0, 0, 0, 0, 0, 0, 0, 0, 0}),
      MakeRecord("2000-12-26, Tue", {INT32_MAX, INT32_MIN, -1, 1, 2147483000,
                                     -2147483000, 10, 9, 8}),
      MakeRecord("012345678901234567890123456789", {1, 2, 3, 4, 5, 6, 7, 8, 9}),
  };
  MemoryFiles files;
  IoContext io{files};
  TextFile file{io};
  CreateForWriting(file, "stat.dat");
  WriteText(file, StatRecordText(written[0]).view());
  WriteText(file, StatRecordText(written[1]).view());
  // Closed before the loop below opens the same file again, so that the two ways of writing do not
  // overlap.
  CloseTextFile(file);
  // Later runs append, as quill appends to an existing statistics file.
  for (int i = 2; i < 4; ++i) {
    int handle = -1;
    // Both calls give 0 on success. ASSERT ends the test at a failure, since the append needs the
    // handle that the open sets.
    ASSERT_EQ(OpenForRecords(files, "stat.dat", handle), 0);
    ASSERT_EQ(AppendRecord(files, handle, StatRecordText(written[i]).view()),
              0);
    files.Close(handle);
  }
  // The text file calls above are not checked one by one; the error kept in their IoContext is
  // looked at here instead.
  ASSERT_EQ(io.pending_error, 0);

  std::string bytes, error;
  ASSERT_TRUE(LoadFileBytes(files, "stat.dat", bytes, error)) << error;
  const StatHistory history = ParseStatHistory(bytes);
  EXPECT_TRUE(history.warnings.empty());
  // ASSERT, because the loop below indexes history.records by the size of `written`.
  ASSERT_EQ(history.records.size(), written.size());
  for (size_t i = 0; i < written.size(); ++i) {
    ExpectSameRecord(history.records[i], written[i]);
  }
}

TEST(StatHistoryTest, LineEndsAndTheEndOfFile) {
  struct Case {
    const char* what;
    std::string bytes;
    int records;
    std::vector<std::string> warnings;  // "line: text"
  };
  const std::string r = kGood;
  // Line ends and a second byte 26 behind the first pass without a warning, while a whole record
  // there gives a note, numbered by the line in which byte 26 stands. One CR belongs to the line
  // end, so of two CRs the first stays in the line and spoils it. A lone CR joins two records into
  // one bad line, which leaves just the record after the LF.
  const Case cases[] = {
      {"CR LF", r + "\r\n" + r + "\r\n", 2, {}},
      {"LF alone", r + "\n" + r + "\n", 2, {}},
      {"no end on the last line", r + "\r\n" + r, 2, {}},
      {"byte 26 after the last line", r + "\r\n" + r + "\r\n\x1A", 2, {}},
      {"byte 26 ends the last line", r + "\r\n" + r + "\x1A", 2, {}},
      {"byte 26 with line ends after it", r + "\r\n\x1A\r\n\x1A", 1, {}},
      {"empty file", "", 0, {}},
      {"only byte 26", "\x1A", 0, {}},
      {"bytes after byte 26",
       r + "\r\n\x1A" + r + "\r\n",
       1,
       {"2: byte 26 ends the file; the bytes after it are ignored"}},
      {"empty lines",
       "\r\n" + r + "\n\n" + r + "\r\n",
       2,
       {"1: skipped: empty line", "3: skipped: empty line"}},
      {"CR alone is no line end",
       r + "\r" + r + "\r\n" + r,
       1,
       {"1: skipped: byte 13 after the changed count"}},
      {"two CRs before the LF",
       r + "\r\r\n" + r,
       1,
       {"1: skipped: byte 13 after the changed count"}},
  };
  for (const Case& c : cases) {
    const StatHistory history = ParseStatHistory(c.bytes);
    EXPECT_EQ(static_cast<int>(history.records.size()), c.records) << c.what;
    // Flattened to strings so that one comparison covers the number, text and order of the
    // warnings and prints them all on a mismatch.
    std::vector<std::string> warnings;
    for (const StatWarning& w : history.warnings) {
      warnings.push_back(std::to_string(w.line_number) + ": " + w.text);
    }
    EXPECT_EQ(warnings, c.warnings) << c.what;
  }
}

// `kGood` with the first occurrence of `from` replaced by `to`.
std::string Edit(const std::string& from, const std::string& to) {
  std::string line = kGood;
  // When `from` does not occur, find gives npos and replace throws std::out_of_range, so a
  // mistyped case cannot pass on an unchanged line.
  line.replace(line.find(from), from.size(), to);
  return line;
}

TEST(StatHistoryTest, SaysWhyALineIsNoRecord) {
  struct Case {
    std::string line;
    const char* reason;
  };
  // The literals are split after some hex escapes because a digit right behind would be read as
  // part of the escape: "\x05" followed by 3 would become \x053. The two 19-digit counts lie one
  // step outside the range of 64 bits, at either end. A reason gives a control byte by its number
  // but a space or comma as the quoted character.
  const Case cases[] = {
      {"", "empty line"},
      {"hello, world", "no counts after the date"},
      {kGood.substr(8), "no date in front of the first count"},
      {std::string(31, '1') + kGood.substr(8),
       "the date is longer than 30 bytes"},
      {Edit("12/19/00", "12\t19\t00"), "byte 9 in the date"},
      {Edit("12/19/00", "12/19/00\x1B"), "byte 27 in the date"},
      {Edit("\x0B", "\x09"),
       "byte 9 where byte 11 should mark the changed count"},
      {Edit("\x05"
            "3\x06",
            "\x06"
            "3\x05"),
       "byte 6 where byte 5 should mark the deleted count"},
      {Edit("1500", "15 00"),
       "' ' where byte 4 should mark the points_new count"},
      {Edit("1500", "1,500"),
       "',' where byte 4 should mark the points_new count"},
      {kGood.substr(0, kGood.find('\x08') + 4),
       "the line ends before the changed count"},
      {Edit("\x02"
            "121",
            "\x02"),
       "the nodes_new count is not a number"},
      {Edit("120", "-"), "the nodes_old count is not a number"},
      {Edit("120", "+120"), "the nodes_old count is not a number"},
      {Edit("900", "9223372036854775808"),
       "the real_points_old count does not fit in 64 bits"},
      {Edit("900", "-9223372036854775809"),
       "the real_points_old count does not fit in 64 bits"},
      {Edit("900", "99999999999999999999999"),
       "the real_points_old count does not fit in 64 bits"},
      {kGood + "\x0B"
               "1",
       "byte 11 after the changed count"},
      {kGood + " ", "' ' after the changed count"},
  };
  for (const Case& c : cases) {
    StatRecord record;
    std::string reason;
    EXPECT_FALSE(ReadStatLine(c.line, record, reason)) << c.reason;
    EXPECT_EQ(reason, c.reason);
  }
  StatRecord record;
  std::string reason;
  // 2147483658 is 10 above 2^31, so it shows that a count is not cut to 32 bits. The value after
  // it is the lowest that 64 bits hold, one above the one refused in the cases.
  EXPECT_TRUE(ReadStatLine(Edit("900", "2147483658"), record, reason));
  EXPECT_EQ(record.values[kStatRealPointsOld], 2147483658);
  EXPECT_TRUE(
      ReadStatLine(Edit("900", "-9223372036854775808"), record, reason));
  EXPECT_EQ(record.values[kStatRealPointsOld], INT64_MIN);
}

TEST(StatHistoryTest, AMalformedLineNeverStopsTheRest) {
  const std::string bytes = kGood + "\r\n" + Edit("13", "x") + "\r\n" +
                            "garbage\r\n" + Edit("12/19/00", "12/26/00");
  const StatHistory history = ParseStatHistory(bytes);
  ASSERT_EQ(history.records.size(), 2u);
  EXPECT_EQ(history.records[0].date_text.view(), "12/19/00");
  EXPECT_EQ(history.records[1].date_text.view(), "12/26/00");
  ASSERT_EQ(history.warnings.size(), 2u);
  // Skipped lines keep their place in the count: the second bad line is number 3, not 2.
  EXPECT_EQ(history.warnings[0].line_number, 2);
  EXPECT_EQ(history.warnings[0].text, "skipped: the new count is not a number");
  EXPECT_EQ(history.warnings[1].line_number, 3);
  EXPECT_EQ(history.warnings[1].text, "skipped: no counts after the date");
}

TEST(StatHistoryTest, LoadFileBytesReportsWhatTheSystemSays) {
  MemoryFiles files;
  std::string bytes, error;
  // The length is given because a constructor without it would stop at the zero byte. Loading must
  // hand over byte 26 and the CR untouched, as giving them a meaning is the parser's work.
  const std::string all_bytes("a\0\x1A\r\n\xFF", 6);
  files.Put("f", all_bytes);
  ASSERT_TRUE(LoadFileBytes(files, "f", bytes, error));
  EXPECT_EQ(bytes, all_bytes);
  files.standard_input = "typed";
  // The same `bytes` is used again, so this also shows that loading replaces the old content
  // instead of adding to it.
  ASSERT_TRUE(LoadFileBytes(files, "-", bytes, error));
  EXPECT_EQ(bytes, "typed");
  EXPECT_FALSE(LoadFileBytes(files, "missing", bytes, error));
  EXPECT_EQ(error, "No such file or directory");
  files.MakeDirectory("dir");
  EXPECT_FALSE(LoadFileBytes(files, "dir", bytes, error));
  EXPECT_EQ(error, "Is a directory");
  files.Put("bad", std::string(40000, 'x'));
  // The failure comes halfway through the 40000 bytes, so a file read in part must count as
  // unreadable rather than as a short file.
  files.FailReadsAfter("bad", 20000, EIO);
  EXPECT_FALSE(LoadFileBytes(files, "bad", bytes, error));
  EXPECT_EQ(error, "Input/output error");
  // Checked last, so it covers the handles of the failed loads as well as the good ones.
  EXPECT_EQ(files.OpenHandles(), 0);
}

TEST(StatHistoryTest, LoadFileBytesFindsTheFileAsQuillDoes) {
  MemoryFiles files;
  // Stored in capitals, so neither request below matches the name as written.
  files.Put("LOGS/STAT.DAT", "record");
  std::string bytes, error;
  ASSERT_TRUE(LoadFileBytes(files, "logs/stat.dat", bytes, error)) << error;
  EXPECT_EQ(bytes, "record");
  ASSERT_TRUE(LoadFileBytes(files, "logs\\Stat.Dat", bytes, error)) << error;
  EXPECT_EQ(bytes, "record");
}

}  // namespace
}  // namespace quill
