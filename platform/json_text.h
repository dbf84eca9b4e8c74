// Text of code page 866 written as a JSON string: each byte turned into its
// Unicode character in UTF-8, and escaped where JSON wants it, so that the
// string parses whatever bytes the text holds (control bytes, a byte 26,
// a line cut anywhere).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text_file.h"

namespace quill {

// The Unicode character that code page 866 byte `byte` stands for (the
// bytes below 128 are ASCII).
char32_t Cp866Character(unsigned char byte);

// Writes `text` (code page 866) to `out` as a JSON string, quotes included:
// '"' and '\' escaped, the control bytes 0 to 31 and 127 as \uXXXX (or \n,
// \r, \t, \b, \f), every other byte as the UTF-8 of Cp866Character.
void WriteJsonString(TextFile& out, std::string_view text);

}  // namespace quill
