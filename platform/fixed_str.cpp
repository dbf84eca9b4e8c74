/*
 * Applies the text rules to views without copying, so a piece points into the caller's text and
 * lives no longer than that does. Positions below 1 are raised before the cast to size_t, where a
 * negative one would become huge.
 */
#include "platform/fixed_str.h"

namespace quill {

std::string_view Piece(std::string_view text, int p, int n) {
  if (p < 1) p = 1;
  if (n < 1 || static_cast<size_t>(p) > text.size()) return {};
  return text.substr(static_cast<size_t>(p - 1), static_cast<size_t>(n));
}

std::string_view PieceFrom(std::string_view text, int p) {
  if (p < 1) p = 1;
  if (static_cast<size_t>(p) > text.size()) return {};
  return text.substr(static_cast<size_t>(p - 1));
}

int Find(std::string_view needle, std::string_view text) {
  if (needle.empty() || needle.size() > text.size()) return 0;
  size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperCaseByte(a[i]) != UpperCaseByte(b[i])) return false;
  }
  return true;
}

int Compare(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  // memcmp compares bytes as unsigned, and is skipped for n = 0, when a view may hold a null
  // pointer.
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  if (c != 0) return c;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace quill
