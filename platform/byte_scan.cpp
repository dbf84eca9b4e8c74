/*
 * Plain scans for CR or LF, each built on the one before, and a byte comparison.
 */
#include "platform/byte_scan.h"

#include <cstring>

namespace quill {

const char* FindLineEndPlain(const char* p, const char* stop) {
  while (p < stop && *p != '\r' && *p != '\n') ++p;
  return p;
}

int LineEndWithinPlain(const char* p, int limit) {
  const char* end = FindLineEndPlain(p, p + limit);
  return end == p + limit ? -1 : static_cast<int>(end - p);
}

int CopyToLineEndPlain(const char* p, int limit, char* out) {
  const int n = LineEndWithinPlain(p, limit);
  // At -1 or 0 `out` stays untouched.
  if (n > 0) std::memcpy(out, p, static_cast<size_t>(n));
  return n;
}

bool SameBytesPlain(const char* a, const char* b, size_t n) {
  // Null pointers are not allowed in memcmp even for zero bytes.
  return n == 0 || std::memcmp(a, b, n) == 0;
}

}  // namespace quill
