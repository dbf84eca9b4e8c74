/*
 * Checks what a Boss line gives as address, order and net, with malformed lines among the cases.
 * The address cases show that the first five bytes are dropped by count, whatever they hold, and
 * that a shorter line gives an empty address.
 */
#include "pointlist/boss_line.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quill {
namespace {

struct TextCase {
  std::string_view line;
  std::string_view text;
};

TEST(BossLineTest, NodeAddressDropsFiveCharacters) {
  const TextCase cases[] = {
      {"Boss,2:5020/100", "2:5020/100"},
      {"Boss,2:5020/100 ", "2:5020/100 "},
      {"Bxxx,1:1/1", "1:1/1"},
      {"Boss,", ""},
      {"B", ""},
      {"Boss,x", "x"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(NodeAddress(c.line), c.text);
  }
}

TEST(BossLineTest, NodesOrderByTheBytesOfTheirKeys) {
  // Bytes are compared, not numbers: '1' sorts before '9', so node 10 comes before node 9.
  EXPECT_LT(CompareNodes("Boss,9:999/10", "Boss,9:999/9"), 0);
  EXPECT_LT(CompareNodes("Boss,2:5020/100", "Boss,2:5020/100 "), 0);
  EXPECT_NE(CompareNodes("Boss,2:5020/100", "Boss,2:5020/100 ;remark"), 0);
  // Byte 0xA0 must sort above '1', which holds only when bytes compare as unsigned.
  EXPECT_GT(CompareNodes("Boss,2:5020/\xA0", "Boss,2:5020/1"), 0);
}

TEST(BossLineTest, TakesTheNetByTheFirstColonAndSlash) {
  struct Case {
    std::string_view line, net;
  } cases[] = {
      {"Boss,2:5020/100", "5020"},
      {"Boss,1:5020/7", "5020"},
      {"Boss,5020/100", "Boss,5020"},
      {"Boss,2:5020", ""},
      {"Boss,2:/100", ""},
      {"Boss,50/20:1", ""},
      {"Boss,2:50:20/1/3", "50:20"},
      {"Boss", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NetText(c.line), c.net) << c.line;
}

}  // namespace
}  // namespace quill
