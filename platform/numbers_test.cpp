/*
 * Pins number writing and reading with tables of inputs and exact results, chosen around the
 * edges: the ends of the integer ranges, halves, leading zeros, and texts that must be refused.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace quill {
namespace {

TEST(NumbersTest, IntegerText) {
  EXPECT_EQ(IntegerText(0).view(), "0");
  EXPECT_EQ(IntegerText(-5).view(), "-5");
  EXPECT_EQ(IntegerText(1500).view(), "1500");
  EXPECT_EQ(IntegerText(INT32_MAX).view(), "2147483647");
  EXPECT_EQ(IntegerText(INT32_MIN).view(), "-2147483648");
  // Just past 32 bits, to show that the value isn't narrowed on the way.
  EXPECT_EQ(IntegerText(int64_t{INT32_MAX} + 11).view(), "2147483658");
  EXPECT_EQ(IntegerText(INT64_MAX).view(), "9223372036854775807");
  EXPECT_EQ(IntegerText(INT64_MIN).view(), "-9223372036854775808");
}

TEST(NumbersTest, FixedText) {
  // The halves go outward, 2.5 to "3" and -2.5 to "-3". 0.0005 becomes one unit of a thousandth.
  struct Case {
    double value;
    int decimals;
    const char* want;
  } cases[] = {
      {0.5, 3, "0.500"},
      {0.12, 3, "0.120"},
      {12.345, 3, "12.345"},
      {123.4567, 3, "123.457"},
      {0, 3, "0.000"},
      {-0.01, 3, "-0.010"},
      {12.5, 3, "12.500"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.0005, 3, "0.001"},
      {86399.99, 3, "86399.990"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FixedText(c.value, c.decimals).view(), c.want) << c.value;
  }
}

TEST(NumbersTest, ParseInteger) {
  // Eight hexadecimal digits wrap into negative values, while decimal ones stop at 2147483647.
  // Spaces count only in front, and a tab isn't one.
  struct Case {
    std::string text;
    int32_t want;
  } cases[] = {
      {"42", 42},
      {"  42", 42},
      {"+7", 7},
      {"-7", -7},
      {"007", 7},
      {"$1F", 31},
      {"$1f", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$100000000", 0},
      {"2147483647", 2147483647},
      {"42 ", 0},
      {"4 2", 0},
      {"", 0},
      {"   ", 0},
      {"x", 0},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"\t42", 0},
      {"2147483648", 0},
      {"-2147483648", 0},
      {"99999999999999999999", 0},
      {"- 7", 0},
      {"1,2", 0},
  };
  for (const Case& c : cases) {
    // The quotes make leading and trailing spaces visible in a failure message.
    EXPECT_EQ(ParseInteger(c.text), c.want) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace quill
