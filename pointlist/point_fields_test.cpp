#include "pointlist/point_fields.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "pointlist/line_kind.h"

namespace quill {
namespace {

TEST(PointFieldsTest, KeywordFieldIsTheTextBeforeTheFirstComma) {
  EXPECT_EQ(KeywordField("Hold,3,Three"), "Hold");
  EXPECT_EQ(KeywordField(",1,A"), "");
  EXPECT_EQ(KeywordField("No comma"), "No comma");
  EXPECT_EQ(KeywordField(""), "");
}

TEST(PointFieldsTest, CommentsAndBossLinesAreNoPoints) {
  for (std::string_view line : {"", ";", ";,1,A", "Boss,2:5020/1", "B,1"}) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(CountsAsPoint(line));
    EXPECT_FALSE(CountsAsPointPlain(line));
  }
}

// Every spelling of a point keyword counts, and a line that begins with 'P'
// counts whatever its keyword; other keywords do not.
TEST(PointFieldsTest, EveryPointKeywordInAnyCaseCountsAsAPoint) {
  struct Case {
    std::string_view line;
    bool point;
  };
  const Case cases[] = {
      {"Point,1,A", true},   {"POINT,1,A", true}, {"point,1,A", true},
      {"pOiNt,1,A", true},   {"Pvt,1,A", true},   {"pvt,1,A", true},
      {"PVT,1,A", true},     {"Hold,1,A", true},  {"hold,1,A", true},
      {"HOLD,1,A", true},    {"Down,1,A", true},  {"down,1,A", true},
      {"dOWN,1,A", true},    {",1,A", true},      {"Point", true},
      {"pvt", true},         {"Pxyz,1,A", true},  {"P", true},
      {"points,1,A", false}, {"pv,1,A", false},   {"p,1,A", false},
      {"Held,1,A", false},   {"Zone,1,A", false}, {"downs,1,A", false},
      {" Point,1,A", false}, {"x,1,A", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(CountsAsPoint(c.line), c.point);
    EXPECT_EQ(CountsAsPointPlain(c.line), c.point);
  }
}

// The quick reads agree with the plain ones on lines near their forms:
// keywords of every case, numbers of any length, commas anywhere.
TEST(PointFieldsTest, QuickReadsAgreeWithThePlainOnes) {
  const std::string_view pieces[] = {
      "Point", "POINT", "point", "Pvt",       "Hold",       "hOLD", "Down",
      "DOWN",  "",      "Ho",    "D",         "P",          "x",    " ",
      "$",     "-",     "12",    "999999999", "1234567890", "7",    "$7fffffff",
      ",",     ",,",    "pvt",   "pVT",       "poinT",      "p"};
  std::mt19937 rng(21);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const int count = static_cast<int>(rng() % 6);
    for (int i = 0; i < count; ++i) {
      line += pieces[pick(rng)];
      if (rng() % 2) line += ',';
    }
    SCOPED_TRACE(line);
    ASSERT_EQ(PointNumber(line), PointNumberPlain(line));
    ASSERT_EQ(CountsAsPoint(line), CountsAsPointPlain(line));
  }
}

struct NumberCase {
  std::string_view text;
  int32_t number;
};

TEST(PointFieldsTest, CommaFieldNumberAgreesWithThePlainReading) {
  const NumberCase cases[] = {
      {"7,", 7},
      {"123456789,x", 123456789},   // nine digits: the most read at once
      {"999999999,", 999999999},    // the largest read at once
      {"1234567890,", 1234567890},  // ten digits: read the plain way
      {"0000000001,", 1},           // ten digits, leading zeros
      {"2147483647,", 2147483647},  // the largest whole number
      {"2147483648,", 0},           // one more does not parse
      {"123456789", 123456789},     // no comma: the whole text
      {"5", 5},
      {"12;3,", 0},  // a byte other than a comma ends it
      {",", 0},
      {"", 0},
      {" 5,", 5},  // what ParseInteger allows
      {"-5,", -5},
      {"+5,", 5},
      {"$1F,", 31},
      {"\xff"
       "1,",
       0},
      {"1\xff,", 0},
      {"0,", 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(CommaFieldNumber(c.text), c.number);
    EXPECT_EQ(CommaFieldNumberPlain(c.text), c.number);
  }
}

// One point line as the model sees it: keyword, number, what the report
// shows of it, and whether the count takes it as a point.
struct PointCase {
  std::string_view line;
  PointKeyword keyword;
  int32_t number;
  std::string_view entry;
  bool counted;
};

TEST(PointFieldsTest, PointLinesByKeywordAndSecondField) {
  using K = PointKeyword;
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

}  // namespace
}  // namespace quill
