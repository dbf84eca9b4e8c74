/*
 * Checks the line model through tables: each row holds a literal line and what should be read from
 * it, and a loop runs the row through the functions under test. Rows cover edges such as a lone
 * keyword, a missing comma or a stray blank. The last test has no table and compares pairs of Boss
 * lines directly.
 */
#include "compare/line_model.h"

#include <gtest/gtest.h>

#include <string_view>

#include "platform/fixed_str.h"

namespace quill {
namespace {

struct KindCase {
  std::string_view line;
  LineKind kind;
};

// Case and position matter: "Bogus" opens a node by its capital B, while "boss,2:5020/100" and a
// Boss line with a blank before it fall through to points.
TEST(LineModelTest, KindByFirstByteAlone) {
  const KindCase cases[] = {
      {"", LineKind::kComment},
      {";", LineKind::kComment},
      {";Point list of net 5020", LineKind::kComment},
      {"; the ;Point lines follow", LineKind::kComment},
      {";point", LineKind::kComment},
      {"Boss,2:5020/100", LineKind::kBoss},
      {"Bogus", LineKind::kBoss},
      {"B", LineKind::kBoss},
      {"boss,2:5020/100", LineKind::kPoint},
      {" Boss,2:5020/100", LineKind::kPoint},
      {"Point,1,Alpha", LineKind::kPoint},
      {"x;Point", LineKind::kPoint},
      {"\xA0;Point", LineKind::kPoint},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(KindOf(c.line), c.kind);
  }
}

struct TextCase {
  std::string_view line;
  std::string_view text;
};

// The five characters go by count, whatever they are: "Bxxx,1:1/1" gives "1:1/1", and a line of
// five or fewer leaves an empty address.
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

// One point line as the model sees it: keyword, number, what the report
// shows of it, and whether the count takes it as a point.
struct PointCase {
  std::string_view line;
  PointKeyword keyword;
  // Zero when the second field is absent, empty or no number.
  int32_t number;
  std::string_view entry;
  // Not settled by the keyword alone: "Pt,1,,25,9" and "Zone,2,x" are both kOther, yet just the
  // first counts.
  bool counted;
};

TEST(LineModelTest, PointLinesByKeywordAndSecondField) {
  using K = PointKeyword;
  // A blank before the number is passed over, but one after it spoils it: " 12" reads as 12, "12 "
  // as 0. A "$" marks hexadecimal, so "$1F" is 31.
  const PointCase cases[] = {
      {"Point,12,Station", K::kPoint, 12, "12,Station", true},
      {"POINT,3,Y", K::kPoint, 3, "3,Y", true},
      {"point,5,D", K::kPoint, 5, "5,D", true},
      {"pvt,6,E", K::kPvt, 6, "pvt,6,E", true},
      {"Point, 12,Station", K::kPoint, 12, " 12,Station", true},
      {"Point,12 ,Station", K::kPoint, 0, "12 ,Station", true},
      {"Point,-3,Station", K::kPoint, -3, "-3,Station", true},
      {"Point,,Station", K::kPoint, 0, ",Station", true},
      {"Point,$1F,Station", K::kPoint, 31, "$1F,Station", true},
      {"Point,42", K::kPoint, 42, "42", true},
      {"Point,2147483647,Max", K::kPoint, 2147483647, "2147483647,Max", true},
      {"Point,", K::kPoint, 0, "", true},
      {"Point", K::kPoint, 0, "", true},
      {"Pvt,7,Private", K::kPvt, 7, "Pvt,7,Private", true},
      {"Hold,3,Three", K::kHold, 3, "Hold,3,Three", true},
      {"hold,3,Three", K::kHold, 3, "hold,3,Three", true},
      {"Down,864,Gone", K::kDown, 864, "Down,864,Gone", true},
      {"DOWN, $10,x", K::kDown, 16, "DOWN, $10,x", true},
      {"Down", K::kDown, 0, "Down", true},
      {",1,The_Lab,Oetrange_L", K::kEmpty, 1, "1,The_Lab,Oetrange_L", true},
      {",", K::kEmpty, 0, "", true},
      {",9", K::kEmpty, 9, "9", true},
      {"Pt,1,,25,9", K::kOther, 1, "Pt,1,,25,9", true},
      {"Zone,2,x", K::kOther, 2, "Zone,2,x", false},
      {"Holdx,2,x", K::kOther, 2, "Holdx,2,x", false},
      {" Point,4,x", K::kOther, 4, " Point,4,x", false},
      {"Point.", K::kOther, 0, "Point.", true},
      {"Stray text 12", K::kOther, 0, "Stray text 12", false},
      {"12,Station", K::kOther, 0, "12,Station", false},
  };
  for (const PointCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(KindOf(c.line), LineKind::kPoint);
    EXPECT_EQ(KeywordOf(c.line), c.keyword);
    EXPECT_EQ(PointNumber(c.line), c.number);
    EXPECT_EQ(PointNumberPlain(c.line), c.number);
    EXPECT_EQ(EntryText(c.line), c.entry);
    EXPECT_EQ(CountsAsPoint(c.line), c.counted);
    EXPECT_EQ(CountsAsPointPlain(c.line), c.counted);
  }
}

// Order is by bytes, not by node number: "9:999/10" comes before "9:999/9" because '1' is less
// than '9'. Bytes compare unsigned, so 0xA0 sorts after '1'. Compare gets whole lines here,
// without the cut at the second comma that CompareNodes makes.
TEST(LineModelTest, NodesOrderByWholeBossLineBytes) {
  EXPECT_LT(Compare("Boss,9:999/10", "Boss,9:999/9"), 0);
  EXPECT_LT(Compare("Boss,2:5020/100", "Boss,2:5020/100 "), 0);
  EXPECT_NE(Compare("Boss,2:5020/100", "Boss,2:5020/100 ;remark"), 0);
  EXPECT_GT(Compare("Boss,2:5020/\xA0", "Boss,2:5020/1"), 0);
}

}  // namespace
}  // namespace quill
