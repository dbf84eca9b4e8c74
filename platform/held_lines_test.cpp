/*
 * Checks what HoldLines keeps of a file and when it refuses. A file is put in memory, opened
 * through Opened and read to its end; the held lines are then compared as strings. The limit cases
 * cover both places of refusal, the size on disk before reading and the count of held bytes during
 * it.
 */
#include "platform/held_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_files.h"

namespace quill {
namespace {

std::vector<std::string> Lines(const HeldLines& held) {
  std::vector<std::string> lines;
  for (size_t i = 0; i < LineCount(held); ++i) {
    lines.emplace_back(HeldLine(held, i));
  }
  return lines;
}

// A file in memory holding the given bytes, open for reading.
struct Opened {
  // Declared in this order because each member is built from the one before it.
  MemoryFiles files;
  IoContext io{files};
  TextFile file{io};
  explicit Opened(const std::string& bytes) {
    files.Put("list", bytes);
    OpenForReading(file, "list");
  }
};

TEST(HoldLinesTest, HoldsTheLinesAsTheLineReaderGivesThem) {
  // Longer than the 255 bytes kept of a line; the other 45 are dropped and do not become a line of
  // their own.
  const std::string long_line(300, 'x');
  Opened list(";head\r\n\r\nItem,2:5020/1\r\n" + long_line +
              "\r\nEntry,1,no line end");
  HeldLines held;
  ASSERT_TRUE(HoldLines(list.file, kMaxHeldSize, held));
  EXPECT_EQ(Lines(held), (std::vector<std::string>{";head", "", "Item,2:5020/1",
                                                   long_line.substr(0, 255),
                                                   "Entry,1,no line end"}));
  EXPECT_TRUE(AtEndOfFile(list.file));
  EXPECT_EQ(list.io.pending_error, 0);
}

TEST(HoldLinesTest, AnEmptyFileHoldsNoLines) {
  Opened list("");
  HeldLines held;
  ASSERT_TRUE(HoldLines(list.file, kMaxHeldSize, held));
  EXPECT_EQ(LineCount(held), 0u);
}

TEST(HoldLinesTest, ByteTwentySixEndsTheFile) {
  // Split in two because "\x1aC" would be read as one longer hex escape.
  Opened list(
      "A\r\nB\r\n\x1a"
      "C\r\n");
  HeldLines held;
  ASSERT_TRUE(HoldLines(list.file, kMaxHeldSize, held));
  EXPECT_EQ(Lines(held), (std::vector<std::string>{"A", "B"}));
}

TEST(HoldLinesTest, RefusesAFileOverTheLimitAndHoldsNothing) {
  struct Case {
    std::string bytes;
    uint64_t limit;
    bool held;
  };
  // The first file has 8 bytes on disk but takes 6 when held (2 + 1 for each line), so limit 7
  // fails on the disk size alone. "ABC" passes that check at limit 3 and fails on the held count
  // of 4.
  const Case cases[] = {
      {"AB\r\nCD\r\n", 8, true},
      {"AB\r\nCD\r\n", 7, false},  // its size on disk is over the limit
      {"ABC", 4, true},
      {"ABC", 3, false},  // three bytes and one for the line
  };
  for (const Case& c : cases) {
    Opened list(c.bytes);
    HeldLines held;
    EXPECT_EQ(HoldLines(list.file, c.limit, held), c.held) << c.limit;
    if (!c.held) {
      EXPECT_EQ(LineCount(held), 0u);
      EXPECT_TRUE(held.bytes.empty());
    }
  }
}

}  // namespace
}  // namespace quill
