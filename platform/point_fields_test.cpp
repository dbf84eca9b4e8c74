/*
 * Checks the field readers on a few fixed lines, then holds each quick read against its plain twin
 * on 20000 lines put together at random. The twins are compared only with each other there, so the
 * fixed cases are what ties the answers down.
 */
#include "platform/point_fields.h"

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

// The quick reads agree with the plain ones on lines near their forms:
// keywords of every case, numbers of any length, commas anywhere.
TEST(PointFieldsTest, QuickReadsAgreeWithThePlainOnes) {
  const std::string_view pieces[] = {
      "Point",      "POINT", "point",     "Pvt", "Hold", "hOLD",
      "Down",       "DOWN",  "",          "Ho",  "D",    "P",
      "x",          " ",     "$",         "-",   "12",   "999999999",
      "1234567890", "7",     "$7fffffff", ",",   ",,"};
  // A fixed seed, so that a failing line comes up again on the next run.
  std::mt19937 rng(21);
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    // From 0 to 5 pieces, so the empty line is tried as well.
    const int count = static_cast<int>(rng() % 6);
    for (int i = 0; i < count; ++i) {
      line += pieces[pick(rng)];
      // About half the pieces get a comma, which makes both whole fields and joined ones such as
      // "Point12".
      if (rng() % 2) line += ',';
    }
    SCOPED_TRACE(line);
    ASSERT_EQ(PointNumber(line), PointNumberPlain(line));
    ASSERT_EQ(CountsAsPoint(line), CountsAsPointPlain(line));
  }
}

}  // namespace
}  // namespace quill
