#include "driver/keyword_hint.h"

#include <cstddef>

#include "platform/fixed_str.h"

namespace quill {
namespace {

// The keywords a word is held against; COMPLETE. is left out, since a line
// of free text may well begin with "Complete".
constexpr std::string_view kMeantKeywords[] = {
    "OLDPOINTLIST", "NEWPOINTLIST", "SYSOPLIST", "STATFILE",
    "OUTFILE",      "NOTPOINT",     "ANYORDER",
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// `word` upper-cased in its ASCII letters, with every '_' and '-' left out.
Str255 Plain(std::string_view word) {
  Str255 plain;
  for (char c : word) {
    if (c != '_' && c != '-') Append(plain, std::string_view(&c, 1));
  }
  UpperCaseAscii(plain);
  return plain;
}

// `longer` is `shorter` with one byte added somewhere.
bool OneAdded(std::string_view longer, std::string_view shorter) {
  if (longer.size() != shorter.size() + 1) return false;
  size_t i = 0;
  while (i < shorter.size() && longer[i] == shorter[i]) ++i;
  return longer.substr(i + 1) == shorter.substr(i);
}

// `a` is `b` with one byte replaced, or two neighbours swapped.
bool OneReplacedOrSwapped(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (i == a.size()) return false;
  if (a.substr(i + 1) == b.substr(i + 1)) return true;
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
         a.substr(i + 2) == b.substr(i + 2);
}

bool CloseTo(std::string_view plain, std::string_view keyword) {
  return plain == keyword ||
         (plain.size() > keyword.size() &&
          plain.substr(0, keyword.size()) == keyword) ||
         OneAdded(plain, keyword) || OneAdded(keyword, plain) ||
         OneReplacedOrSwapped(plain, keyword);
}

}  // namespace

std::string_view MeantKeyword(std::string_view word) {
  if (word.empty() || word.size() > 255) return {};
  Str255 upper = MakeStr(word);
  UpperCaseAscii(upper);
  // The keyword itself, in any case: a line that does not take it has a tab
  // or its end after it, which the missing-keyword stop or the note of an
  // optional keyword tells.
  for (std::string_view keyword : kMeantKeywords) {
    if (upper.view() == keyword) return {};
  }
  const Str255 plain = Plain(word);
  for (std::string_view keyword : kMeantKeywords) {
    if (CloseTo(plain.view(), keyword)) return keyword;
  }
  return {};
}

std::string_view FirstWord(std::string_view line) {
  size_t begin = 0;
  while (begin < line.size() && IsBlank(line[begin])) ++begin;
  size_t end = begin;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return line.substr(begin, end - begin);
}

}  // namespace quill
