#include "platform/line_window.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "testing/memory_files.h"

namespace quill {
namespace {

class LineWindowTest : public ::testing::Test {
 protected:
  void OpenIn(const std::string& bytes) {
    files_.Put("in", bytes);
    OpenForReading(file_, "in");
  }

  MemoryFiles files_;
  IoContext io_{files_};
  TextFile file_{io_};
};

TEST_F(LineWindowTest, OnlyAFileThatCanBeReadAgainOpensAWindow) {
  LineWindow window;
  OpenIn("one\r\n");
  EXPECT_TRUE(OpenLineWindow(file_, window));
  EXPECT_EQ(window.file, &file_);
  CloseTextFile(file_);

  const std::string bytes = "one\r\n";
  OpenForReadingBytes(file_, bytes, "in");
  EXPECT_FALSE(OpenLineWindow(file_, window));
  EXPECT_EQ(window.file, nullptr);
  CloseTextFile(file_);

  OpenForReading(file_, "");  // standard input
  EXPECT_FALSE(OpenLineWindow(file_, window));
}

TEST_F(LineWindowTest, GivesTheLinesAtTheirPlaces) {
  const std::string bytes = "Item,1\r\nEntry,1,A\r\nEntry,2,B\r\n;\r\n";
  OpenIn(bytes);
  LineWindow window;
  ASSERT_TRUE(OpenLineWindow(file_, window));
  // Reads ahead as far as the file goes.
  ASSERT_TRUE(LoadSpan(window, 8, 11, kWindowReadAhead));
  EXPECT_EQ(window.start, 8);
  EXPECT_EQ(window.size, bytes.size() - 8);
  EXPECT_EQ(WindowLine(window, LinePlace(19, 9)), "Entry,2,B");
  EXPECT_EQ(WindowLine(window, LinePlace(8, 9)), "Entry,1,A");
  // A span the window holds is not read again; one it does not is read.
  files_.FailReadsAfter("in", 0, EIO);
  EXPECT_TRUE(LoadSpan(window, 19, 9, kWindowReadAhead));
  EXPECT_EQ(io_.pending_error, 0);
  EXPECT_FALSE(LoadSpan(window, 0, 6, 0));
  EXPECT_EQ(file_.failure, EIO);
  io_.pending_error = 0;
  CloseTextFile(file_);
}

// A span past the end of the file: the file is shorter than when its lines
// were placed, a failed read.
TEST_F(LineWindowTest, AFileCutShortFailsToRead) {
  OpenIn("Entry,1,A\r\nEntry,2,B\r\n");
  LineWindow window;
  ASSERT_TRUE(OpenLineWindow(file_, window));
  files_.Put("in", "Entry,1,A\r\n");
  EXPECT_TRUE(LoadSpan(window, 0, 9, 0));
  EXPECT_FALSE(LoadSpan(window, 11, 9, 0));
  EXPECT_TRUE(file_.read_failed);
  EXPECT_EQ(io_.pending_error, EIO);
  io_.pending_error = 0;
  CloseTextFile(file_);
}

TEST(LinePlaceTest, KeepsOffsetsBeyondFourGigabytes) {
  const int64_t offset = (int64_t{1} << 34) + 7;
  const uint64_t place = LinePlace(offset, 255);
  EXPECT_EQ(PlaceOffset(place), offset);
  EXPECT_EQ(PlaceLength(place), 255u);
}

}  // namespace
}  // namespace quill
