// Whole and fixed-point numbers as text, and whole numbers read from text.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/fixed_str.h"

namespace quill {

// Decimal digits of `value`, "-" first when negative; no padding.
Str30 IntegerText(int64_t value);

// `value` rounded to `decimals` places (halves away from zero), "-" first
// when negative, the whole part, then "." and exactly `decimals` digits.
Str30 FixedText(double value, int decimals);

// Optional leading spaces, an optional sign, then decimal digits (at most
// 2147483647) or "$" and hexadecimal digits (32 bits), to the end of the
// text. Anything else gives 0.
int32_t ParseInteger(std::string_view text);

}  // namespace quill
