#include "pointlist/point_fields.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>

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

}  // namespace
}  // namespace quill
