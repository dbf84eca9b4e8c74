#include "platform/byte_scan.h"

#include <cstring>

#include "platform/fixed_str.h"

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
  if (n > 0) std::memcpy(out, p, static_cast<size_t>(n));
  return n;
}

bool SameBytesPlain(const char* a, const char* b, size_t n) {
  return n == 0 || std::memcmp(a, b, n) == 0;
}

std::string_view FifthCommaFieldPlain(std::string_view line) {
  int commas = 0;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ',') continue;
    ++commas;
    if (commas == 4) {
      start = i + 1;
    } else if (commas == 5) {
      return line.substr(start, i - start);
    }
  }
  return {};
}

void UpperCaseNameKeyPlain(std::string_view name, unsigned char* key) {
  const size_t n =
      name.size() < kNameLengthByte ? name.size() : kNameLengthByte;
  std::memset(key, 0, kNameKeyBytes);
  for (size_t i = 0; i < n; ++i) {
    key[i] = static_cast<unsigned char>(UpperCaseByte(name[i]));
  }
  key[kNameLengthByte] = static_cast<unsigned char>(n);
}

bool SameNameKeyPlain(const NameKey& a, const NameKey& b) {
  for (int i = 0; i < kNameKeyBytes; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  return true;
}

}  // namespace quill
