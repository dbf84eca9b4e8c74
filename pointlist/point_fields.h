// The fields of a pointlist's point line, a comma-separated record: its
// keyword field (the text before the first comma), which keyword that is,
// its number (the second field) and what the report shows of it; and which
// point lines the count takes as points. Each quick read stands beside a plain
// twin that gives the same answer for every line.
#pragma once

#include <cstdint>
#include <cstring>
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

// The keywords a point line's first field can hold, ASCII case ignored:
// "Point", the statuses "Pvt", "Hold" and "Down", nothing (the standard
// form), or any other text.
enum class PointKeyword : uint8_t {
  kPoint,
  kEmpty,
  kPvt,
  kHold,
  kDown,
  kOther
};

// The text before the first comma of `line`, all of it without one.
std::string_view KeywordField(std::string_view line);

// Which keyword `line`'s keyword field is.
PointKeyword KeywordOf(std::string_view line);

// The second field, between the first and the second comma (to the end of
// the line without a second one), read by ParseInteger; 0 when it does not
// parse or the line has no comma. The plain way: a walk to the first comma.
int32_t PointNumberPlain(std::string_view line);

// A line that begins with "Point," and goes on: the common point line,
// whose number stands from its seventh byte.
inline bool IsPointKeywordLine(std::string_view line) {
  return line.size() > 6 && std::memcmp(line.data(), "Point,", 6) == 0;
}

// The number of a line IsPointKeywordLine takes, read from its seventh byte.
inline int32_t PointKeywordNumber(std::string_view line) {
  return CommaFieldNumber(line.substr(6));
}

// PointNumberPlain, with the common "Point," line read without the walk.
inline int32_t PointNumber(std::string_view line) {
  if (IsPointKeywordLine(line)) return PointKeywordNumber(line);
  return PointNumberPlain(line);
}

// What the report shows of a point line: the line after its first comma
// when its keyword is "Point" or empty, the whole line for any other
// keyword, so that a status shows.
std::string_view EntryText(std::string_view point_line);

// A point line the counting pass counts as a point, the plain way: one
// whose first byte is 'P', or whose keyword is one of the point keywords
// ("Point", "Pvt", "Hold", "Down" or empty, in any case). Comment lines and
// Boss lines are none.
bool CountsAsPointPlain(std::string_view line);

// CountsAsPointPlain, with the first byte deciding all but the keywords
// that begin with 'p', 'H' or 'D' (either case for the last two).
inline bool CountsAsPoint(std::string_view line) {
  if (line.empty()) return false;
  const char first = line[0];
  if (first == 'P' || first == ',') return true;
  const char lower = static_cast<char>(first | 0x20);
  if (lower != 'h' && lower != 'd' && lower != 'p') return false;
  return CountsAsPointPlain(line);
}

}  // namespace quill
