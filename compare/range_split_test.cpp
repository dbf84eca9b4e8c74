#include "compare/range_split.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "testing/memory_files.h"

namespace quill {
namespace {

// The Boss line at a cut, looked for from every kind of place in a list.
class NextBossLineTest : public ::testing::Test {
 protected:
  // Opens the list "in" holding `bytes`.
  void OpenList(const std::string& bytes) {
    files_.Put("in", bytes);
    OpenForReading(list_, "in");
    size_ = static_cast<int64_t>(bytes.size());
  }

  MemoryFiles files_;
  IoContext io_{files_};
  TextFile list_{io_};
  int64_t size_ = 0;
};

TEST_F(NextBossLineTest, FindsTheFirstLineThatBeginsWithBAtOrAfterFrom) {
  const std::string long_boss = "Boss,2:5020/9," + std::string(300, 'z');
  const std::string pad(5000, 'p');  // longer than one read of the search
  struct Case {
    const char* what;
    std::string bytes;
    int64_t from;
    int64_t at;  // -1 for the list's size
    std::string line;
    bool cut;
  } cases[] = {
      {"from a line's first byte", "Boss,2:1/1\r\nBoss,2:1/2\r\n", 0, 0,
       "Boss,2:1/1", false},
      {"from inside a Boss line", "Boss,2:1/1\r\nBoss,2:1/2\r\n", 1, 12,
       "Boss,2:1/2", false},
      {"from the LF of a CR LF", "Boss,2:1/1\r\nBoss,2:1/2\r\n", 11, 12,
       "Boss,2:1/2", false},
      {"after a CR alone", "Point,1\rBoss,2:1/2\r", 8, 8, "Boss,2:1/2", false},
      {"after an LF alone", "Point,1\nBoss,2:1/2\n", 3, 8, "Boss,2:1/2", false},
      {"a B inside a line is no Boss line", "Point,1,B\r\nBoss,2:1/2", 8, 11,
       "Boss,2:1/2", false},
      {"past a long line and a read's end",
       "x" + pad + "B\r\nPoint,1\r\nBoss,2:1/3\r\n", 1, 5013, "Boss,2:1/3",
       false},
      {"a Boss line across a read's end", pad + "\r\n" + long_boss + "\r\n", 3,
       5002, long_boss.substr(0, 255), true},
      {"a Boss line ended by a byte 26", "x\r\nBoss,2:1/4\x1a", 1, 3,
       "Boss,2:1/4", false},
      {"a byte 26 ends the list", "x\r\n\x1a\r\nBoss,2:1/5\r\n", 1, -1, "",
       false},
      {"no Boss line", "Point,1\r\nPoint,2\r\n", 0, -1, "", false},
      {"from the end", "Boss,2:1/1\r\n", 12, -1, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenList(c.bytes);
    Str255 line;
    bool cut = false;
    const int64_t at = NextBossLine(list_, size_, c.from, line, cut);
    EXPECT_EQ(at, c.at < 0 ? size_ : c.at);
    if (c.at >= 0) {
      EXPECT_EQ(line.view(), c.line);
      EXPECT_EQ(cut, c.cut);
    }
    EXPECT_EQ(NextByteOffset(list_), 0);  // the list itself is not moved
    CloseTextFile(list_);
  }
  EXPECT_EQ(files_.OpenHandles(), 0);
}

TEST_F(NextBossLineTest, AFailedReadIsNoBossLineAndLeavesNoErrorPending) {
  OpenList("Point,1\r\n" + std::string(9000, 'p') + "\r\nBoss,2:1/1\r\n");
  files_.FailReadsAfter("in", 6000, EIO);
  Str255 line;
  bool cut = false;
  EXPECT_EQ(NextBossLine(list_, size_, 1, line, cut), -1);
  EXPECT_EQ(io_.pending_error, 0);
  EXPECT_FALSE(list_.read_failed);
  CloseTextFile(list_);
}

}  // namespace
}  // namespace quill
