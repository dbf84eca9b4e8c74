#include "compare/line_model.h"

#include "platform/fixed_str.h"

namespace quill {
namespace {

// The place of the first comma of `line`, or its size without one.
size_t FirstComma(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && line[i] != ',') ++i;
  return i;
}

// `field` equals `word`, a lower-case word, with ASCII case ignored.
bool SameWord(std::string_view field, std::string_view word) {
  if (field.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = field[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    if (lower != word[i]) return false;
  }
  return true;
}

}  // namespace

bool IsPointComment(std::string_view line) {
  return KindOf(line) == LineKind::kComment && Find(";Point", line) != 0;
}

std::string_view NodeAddress(std::string_view boss_line) {
  return PieceFrom(boss_line, 6);
}

std::string_view KeywordField(std::string_view line) {
  return line.substr(0, FirstComma(line));
}

PointKeyword KeywordOf(std::string_view line) {
  const std::string_view field = KeywordField(line);
  if (field.empty()) return PointKeyword::kEmpty;
  if (SameWord(field, "point")) return PointKeyword::kPoint;
  if (SameWord(field, "pvt")) return PointKeyword::kPvt;
  if (SameWord(field, "hold")) return PointKeyword::kHold;
  if (SameWord(field, "down")) return PointKeyword::kDown;
  return PointKeyword::kOther;
}

std::string_view EntryText(std::string_view point_line) {
  const PointKeyword keyword = KeywordOf(point_line);
  if (keyword != PointKeyword::kPoint && keyword != PointKeyword::kEmpty) {
    return point_line;
  }
  const size_t comma = FirstComma(point_line);
  return comma < point_line.size() ? point_line.substr(comma + 1)
                                   : std::string_view{};
}

int32_t PointNumberPlain(std::string_view line) {
  const size_t comma = FirstComma(line);
  if (comma == line.size()) return 0;
  return CommaFieldNumberPlain(line.substr(comma + 1));
}

bool CountsAsPointPlain(std::string_view line) {
  if (!line.empty() && line[0] == 'P') return true;
  const PointKeyword keyword = KeywordOf(line);
  return keyword == PointKeyword::kHold || keyword == PointKeyword::kDown ||
         (keyword == PointKeyword::kEmpty && !line.empty());
}

}  // namespace quill
