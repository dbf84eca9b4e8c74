// The byte scans that the per-line work spends its time in, each as a fast
// path beside a plain reference version that gives the same answer for
// every input; the tests hold the two together at their edges.
#pragma once

#include <cstdint>
#include <string_view>

namespace quill {

// The number of the comma field at the front of `text` the plain way: the
// bytes before its first comma (all of them without one) read by
// ParseInteger.
int32_t CommaFieldNumberPlain(std::string_view text);

// CommaFieldNumberPlain, with one to nine digits and a comma read at once
// (the common point number); every other form goes the plain way.
inline int32_t CommaFieldNumber(std::string_view text) {
  const char* p = text.data();
  const size_t size = text.size();
  int32_t value = 0;
  size_t i = 0;
  for (; i < size && i < 9 && p[i] >= '0' && p[i] <= '9'; ++i) {
    value = value * 10 + (p[i] - '0');
  }
  if (i > 0 && i < size && p[i] == ',') return value;
  return CommaFieldNumberPlain(text);
}

}  // namespace quill
