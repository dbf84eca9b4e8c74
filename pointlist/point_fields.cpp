/*
 * Splits a point line at its first comma and derives the rest from that: the keyword before it,
 * the number after it, the text to show and whether the line counts as a point. These are the
 * plain readings that the inline quick ones fall back on and must agree with.
 */
#include "pointlist/point_fields.h"

#include "platform/fixed_str.h"
#include "platform/numbers.h"
#include "pointlist/line_kind.h"

namespace quill {
namespace {

// The place of the first comma of `line`, or its size without one.
size_t FirstComma(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] != ',') ++i;
  return i;
}

}  // namespace

int32_t CommaFieldNumberPlain(std::string_view text) {
  return ParseInteger(text.substr(0, FirstComma(text)));
}

std::string_view KeywordField(std::string_view line) {
  return line.substr(0, FirstComma(line));
}

PointKeyword KeywordOf(std::string_view line) {
  const std::string_view field = KeywordField(line);
  if (field.empty()) return PointKeyword::kEmpty;
  if (EqualIgnoringAsciiCase(field, "point")) return PointKeyword::kPoint;
  if (EqualIgnoringAsciiCase(field, "pvt")) return PointKeyword::kPvt;
  if (EqualIgnoringAsciiCase(field, "hold")) return PointKeyword::kHold;
  if (EqualIgnoringAsciiCase(field, "down")) return PointKeyword::kDown;
  return PointKeyword::kOther;
}

int32_t PointNumberPlain(std::string_view line) {
  const size_t comma = FirstComma(line);
  // Without a comma there is no second field, and substr from one past the size would throw.
  if (comma == line.size()) return 0;
  return CommaFieldNumberPlain(line.substr(comma + 1));
}

std::string_view EntryText(std::string_view point_line) {
  const PointKeyword keyword = KeywordOf(point_line);
  if (keyword != PointKeyword::kPoint && keyword != PointKeyword::kEmpty) {
    return point_line;
  }
  const size_t field = KeywordField(point_line).size();
  // For `Point` alone the field size is 5, as is the line's, so there is no comma to step over and
  // the result is empty.
  return field < point_line.size() ? point_line.substr(field + 1)
                                   : std::string_view{};
}

bool CountsAsPointPlain(std::string_view line) {
  if (KindOf(line) != LineKind::kPoint) return false;
  // The kind test above has ruled out the empty line, so a first byte exists. `Pxyz,1,A` counts
  // here although its keyword is kOther.
  if (line[0] == 'P') return true;
  return KeywordOf(line) != PointKeyword::kOther;
}

}  // namespace quill
