/*
 * Turns numbers into text and text into 32-bit numbers without locale or allocation of its own.
 * Both writers take digits off the low end of an unsigned magnitude and then put them in order,
 * with the sign handled apart. The reader goes left to right and gives 0 at the first character or
 * size it can't accept, so a caller can't tell a bad text from "0".
 */
#include "platform/numbers.h"

#include <cmath>

namespace quill {

Str30 IntegerText(int64_t value) {
  char digits[20];
  int n = 0;
  // The magnitude without a sign, so that the smallest value has its text
  // too.
  bool negative = value < 0;
  // Unsigned subtraction wraps where negating the smallest int64_t would overflow: it yields
  // 9223372036854775808, whose 19 digits fit the buffer.
  uint64_t v = negative ? 0 - static_cast<uint64_t>(value)
                        : static_cast<uint64_t>(value);
  // The body runs once even for 0, which gives "0" and not an empty text.
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  Str30 text;
  if (negative) text.bytes[text.len++] = '-';
  while (n > 0) text.bytes[text.len++] = digits[--n];
  return text;
}

Str30 FixedText(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  bool negative = value < 0;
  double magnitude = std::fabs(value);
  double scale = std::pow(10.0, decimals);
  // Halves go away from zero.
  double scaled = std::floor(magnitude * scale + 0.5);
  Str30 text;
  if (negative) Append(text, "-");
  // Written as a negated "less than" so that NaN, which compares false, ends here too and never
  // reaches the integer cast.
  if (!(scaled < 9e17)) {  // beyond what a counter or a clock can hold
    Append(text, "overflow");
    return text;
  }
  auto units = static_cast<uint64_t>(scaled);
  auto divisor = static_cast<uint64_t>(scale);
  uint64_t whole = units / divisor;
  uint64_t fraction = units % divisor;
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (n > 0) Append(text, std::string_view(&digits[--n], 1));
  if (decimals > 0) {
    Append(text, ".");
    char frac[9];
    // Filled from the right over the full width, which keeps leading zeros: -0.01 with 3 decimals
    // has 10 units, whole 0 and fraction 10, and gives "-0.010".
    for (int i = decimals - 1; i >= 0; --i) {
      frac[i] = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    Append(text, std::string_view(frac, static_cast<size_t>(decimals)));
  }
  return text;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

int32_t ParseInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  uint32_t value = 0;
  if (i < text.size() && text[i] == '$') {
    ++i;
    if (i == text.size()) return 0;
    for (; i < text.size(); ++i) {
      int d = HexValue(text[i]);
      // Above this limit another digit would push the top four bits out. "$100000000" stops at its
      // ninth digit, when the value is 0x10000000.
      if (d < 0 || value > 0x0FFFFFFFu) return 0;
      value = value * 16 + static_cast<uint32_t>(d);
    }
  } else {
    if (i == text.size()) return 0;
    for (; i < text.size(); ++i) {
      char c = text[i];
      if (c < '0' || c > '9') return 0;
      uint64_t next = uint64_t{value} * 10 + static_cast<uint32_t>(c - '0');
      // The limit holds before the sign is applied, so "-2147483648" gives 0.
      if (next > 2147483647u) return 0;
      value = static_cast<uint32_t>(next);
    }
  }
  // Hexadecimal values are 32-bit two's-complement patterns.
  auto result = static_cast<int32_t>(value);
  // Negated as unsigned, since "-$80000000" would overflow as a signed value; it keeps its
  // pattern.
  return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(result))
                  : result;
}

}  // namespace quill
