#include "platform/byte_scan.h"

#include "platform/numbers.h"

namespace quill {

int32_t CommaFieldNumberPlain(std::string_view text) {
  // The number is short: a plain scan beats a library search here.
  size_t comma = 0;
  while (comma < text.size() && text[comma] != ',') ++comma;
  return ParseInteger(text.substr(0, comma));
}

}  // namespace quill
