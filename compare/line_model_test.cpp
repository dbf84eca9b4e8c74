#include "compare/line_model.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/fixed_str.h"

namespace quill {
namespace {

struct KindCase {
  std::string_view line;
  LineKind kind;
  bool point_comment;
};

TEST(LineModelTest, KindAndPointCommentByFirstByteAlone) {
  const KindCase cases[] = {
      {"", LineKind::kComment, false},
      {";", LineKind::kComment, false},
      {";Point list of net 5020", LineKind::kComment, true},
      {"; the ;Point lines follow", LineKind::kComment, true},
      {";point", LineKind::kComment, false},
      {"Boss,2:5020/100", LineKind::kBoss, false},
      {"Bogus", LineKind::kBoss, false},
      {"B", LineKind::kBoss, false},
      {"boss,2:5020/100", LineKind::kPoint, false},
      {" Boss,2:5020/100", LineKind::kPoint, false},
      {"Point,1,Alpha", LineKind::kPoint, false},
      {"x;Point", LineKind::kPoint, false},
      {"\xA0;Point", LineKind::kPoint, false},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(KindOf(c.line), c.kind);
    EXPECT_EQ(IsPointComment(c.line), c.point_comment);
  }
}

struct TextCase {
  std::string_view line;
  std::string_view text;
};

TEST(LineModelTest, NodeAddressDropsFiveCharacters) {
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

TEST(LineModelTest, EntryTextDropsSixCharacters) {
  const TextCase cases[] = {
      {"Point,12,Station", "12,Station"},
      {"Pxxxx;12", "12"},
      {"Point,", ""},
      {"Point", ""},
      {"Point,1", "1"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(EntryText(c.line), c.text);
  }
}

struct NumberCase {
  std::string_view line;
  int32_t number;
};

TEST(LineModelTest, PointNumberFromSeventhCharacterToNextComma) {
  const NumberCase cases[] = {
      {"Point,12,Station", 12},
      {"Point, 12,Station", 12},
      {"Point,12 ,Station", 0},
      {"Point,-3,Station", -3},
      {"Point,,Station", 0},
      {"Point,$1F,Station", 31},
      {"Point,42", 42},
      {"Point,7,", 7},
      {"Point,x7,Station", 0},
      {"Pt,1,,25,9", 25},  // commas before the seventh byte do not count
      {"Point,", 0},
      {"", 0},
      {"Point,2147483647,Max", 2147483647},
      {"Boss,2:5020/100", 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(PointNumber(c.line), c.number);
  }
}

TEST(LineModelTest, NodesOrderByWholeBossLineBytes) {
  EXPECT_LT(Compare("Boss,9:999/10", "Boss,9:999/9"), 0);
  EXPECT_LT(Compare("Boss,2:5020/100", "Boss,2:5020/100 "), 0);
  EXPECT_NE(Compare("Boss,2:5020/100", "Boss,2:5020/100 ;remark"), 0);
  EXPECT_GT(Compare("Boss,2:5020/\xA0", "Boss,2:5020/1"), 0);
}

}  // namespace
}  // namespace quill
