#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quill {
namespace {

struct NumberCase {
  std::string_view text;
  int32_t number;
};

// Each fast path gives what its plain version gives, most of all where the
// fast path hands over to the plain one.
TEST(ByteScanTest, CommaFieldNumberAgreesWithThePlainReading) {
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
