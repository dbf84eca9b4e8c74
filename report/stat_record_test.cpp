/*
 * Checks the statistics record in both directions: the bytes written for a run, their place behind
 * what the file already holds, and which lines are read back or refused. Most cases are built from
 * one example day, held both as a line and as a StatRecord, by cutting, swapping or replacing
 * parts of the line. File access goes through MemoryFiles, so results can be compared byte for
 * byte.
 */
#include "report/stat_record.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/record_append.h"
#include "platform/text_file.h"
#include "testing/example_record.h"
#include "testing/memory_files.h"

namespace quill {
namespace {

// The example day as values. It must agree with kExampleRecordLine field by field, because the
// tests compare one with the other.
StatRecord Example() {
  StatRecord record;
  Assign(record.date_text, "12/19/00");
  const int32_t values[kStatFieldCount] = {120, 121, 1500, 1510, 3,
                                           13,  900, 905,  7};
  for (int i = 0; i < kStatFieldCount; ++i) record.values[i] = values[i];
  return record;
}

// A std::string, so that the tests can join and cut it with + and substr.
const std::string kExampleLine = kExampleRecordLine;

TEST(StatRecordTest, WritesTheFieldsBehindTheirMarks) {
  EXPECT_EQ(StatRecordText(Example()).view(), kExampleLine + "\r\n");
}

TEST(StatRecordTest, TheRunsRecordIsAppendedAfterTheEarlierOnes) {
  RunCounters one_node;
  one_node.nodes_new = 1;
  // The literal is broken after each mark because a hex escape takes in all hex digits that
  // follow: "\x010" would be the single byte 16, not mark 1 and a '0'.
  const std::string one_node_line =
      "12/20/00\x01"
      "0\x02"
      "1\x03"
      "0\x04"
      "0\x05"
      "0\x06"
      "0\x07"
      "0\x08"
      "0\x0B"
      "0\r\n";
  // Values a 32-bit count would spoil: 2^31 + 10 would turn negative, and 2^32 would be cut to 0.
  RunCounters big;
  big.points_old = 2147483658;  // 2^31 + 10
  big.points_new = int64_t{1} << 40;
  big.new_count = 4294967296;  // 2^32
  const std::string big_line =
      "12/19/00\x01"
      "0\x02"
      "0\x03"
      "2147483658\x04"
      "1099511627776\x05"
      "0\x06"
      "4294967296\x07"
      "0\x08"
      "0\x0B"
      "0\r\n";
  struct Case {
    const char* what;
    // "<missing>" means that no file is put in place at all, while "" puts an empty one there.
    std::string before;
    const char* date;
    RunCounters counters;
    std::string after;
  };
  const Case cases[] = {
      {"a new file", "<missing>", "12/19/00", ExampleCounters(),
       kExampleLine + "\r\n"},
      {"an empty file", "", "12/19/00", ExampleCounters(),
       kExampleLine + "\r\n"},
      {"after an earlier record", kExampleLine + "\r\n", "12/20/00", one_node,
       kExampleLine + "\r\n" + one_node_line},
      {"over a byte 26 at the end", "earlier\r\n\x1A", "12/19/00",
       ExampleCounters(), "earlier\r\n" + kExampleLine + "\r\n"},
      {"counts past 31 bits, in full", "", "12/19/00", big, big_line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles files;
    if (c.before != "<missing>") files.Put("stat.dat", c.before);
    int handle = -1;
    bool created = false;
    // An ASSERT, since without a handle there is nothing to append to; a failure ends the whole
    // test, later cases included.
    ASSERT_EQ(CreateForRecords(files, "stat.dat", handle, created), 0);
    EXPECT_EQ(AppendStatRecord(files, handle, c.date, c.counters), 0);
    files.Close(handle);
    EXPECT_EQ(files.Get("stat.dat"), c.after);
  }
}

TEST(StatRecordTest, ParsesARecordBack) {
  StatRecord record;
  ASSERT_TRUE(ParseStatRecord(kExampleLine, record));
  StatRecord want = Example();
  EXPECT_EQ(record.date_text.view(), want.date_text.view());
  for (int i = 0; i < kStatFieldCount; ++i) {
    EXPECT_EQ(record.values[i], want.values[i]) << i;
  }
  // The first two counts are the limits of 64 bits: the negative one has a magnitude of 2^63, one
  // more than the positive one may have. The dotted date shows that the date text is not checked
  // for a form.
  ASSERT_TRUE(
      ParseStatRecord("03.09.00\x01-9223372036854775808\x02"
                      "9223372036854775807\x03"
                      "0\x04"
                      "0\x05"
                      "0\x06"
                      "0\x07"
                      "0\x08"
                      "0\x0B"
                      "0",
                      record));
  EXPECT_EQ(record.date_text.view(), "03.09.00");
  EXPECT_EQ(record.values[kStatNodesOld], INT64_MIN);
  EXPECT_EQ(record.values[kStatNodesNew], INT64_MAX);
}

TEST(StatRecordTest, RejectsMalformedLines) {
  // The date takes 8 bytes, so this line starts with mark 1 and its date text is empty.
  const std::string no_date = kExampleLine.substr(8);
  std::string nine_as_mark = kExampleLine;
  // Byte 9 is not a mark: the eighth count stops in front of it, and the parser then finds it
  // where 11 is due.
  nine_as_mark[nine_as_mark.find('\x0B')] = '\x09';
  std::string swapped = kExampleLine;  // marks 5 and 6 exchanged
  std::swap(swapped[swapped.find('\x05')], swapped[swapped.find('\x06')]);
  // Byte 12 of the example is mark 2, behind 8 date bytes, mark 1 and "120", so the cases joined
  // to substr(12) replace only the first count. Of the too large ones, 9223372036854775808 gets
  // through the digit loop and fails on its missing sign, while the other two are stopped inside
  // the loop. The last case has a date of 31 bytes, one more than fits.
  const std::string cases[] = {
      "",
      "12/19/00",
      no_date,
      nine_as_mark,
      swapped,
      kExampleLine.substr(0, kExampleLine.size() - 2),  // ends at a mark
      kExampleLine + " ",
      kExampleLine + "\r",
      kExampleLine + "\x0B" + "1",
      "12/19/00\x01+120" + kExampleLine.substr(12),
      "12/19/00\x01 120" + kExampleLine.substr(12),
      "12/19/00\x01-" + kExampleLine.substr(12),
      "12/19/00\x01"
      "9223372036854775808" +
          kExampleLine.substr(12),
      "12/19/00\x01"
      "-9223372036854775809" +
          kExampleLine.substr(12),
      "12/19/00\x01"
      "99999999999999999999" +
          kExampleLine.substr(12),
      std::string(31, 'd') + kExampleLine.substr(8),
  };
  for (const std::string& line : cases) {
    StatRecord record;
    // PrintToString escapes the control bytes, so a failure message shows which marks the line
    // held.
    EXPECT_FALSE(ParseStatRecord(line, record)) << testing::PrintToString(line);
  }
}

TEST(StatRecordTest, AWrittenRecordReadsBackTheSame) {
  StatRecord record = Example();
  // A negative count takes the '-' path both in writing and in reading.
  record.values[kStatChanged] = -5;
  Assign(record.date_text, "2000-09-03");
  MemoryFiles files;
  IoContext io{files};
  TextFile file{io};
  CreateForWriting(file, "stat.dat");
  WriteText(file, StatRecordText(record).view());
  CloseTextFile(file);
  OpenForReading(file, "stat.dat");
  Str255 line;
  ReadLine(file, line);
  // The record must be exactly one line: its CR LF ends it and leaves nothing behind.
  EXPECT_TRUE(AtEndOfFile(file));
  CloseTextFile(file);
  StatRecord back;
  // ReadLine has to drop the line end, as a CR left over would be refused as a byte after the last
  // count.
  ASSERT_TRUE(ParseStatRecord(line.view(), back));
  EXPECT_EQ(back.date_text.view(), "2000-09-03");
  for (int i = 0; i < kStatFieldCount; ++i) {
    EXPECT_EQ(back.values[i], record.values[i]) << i;
  }
}

}  // namespace
}  // namespace quill
