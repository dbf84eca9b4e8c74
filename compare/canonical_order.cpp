#include "compare/canonical_order.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "compare/line_model.h"

namespace quill {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kClosingLine = ";";

// The sort key of a point line: see CanonicalEdition::points.
uint64_t PointKey(int32_t number, size_t line) {
  // The sign bit flipped, so that unsigned order is signed order.
  const uint32_t high = static_cast<uint32_t>(number) ^ 0x80000000u;
  return static_cast<uint64_t>(high) << 32 | static_cast<uint32_t>(line);
}

// Puts the line numbered `index`, of `kind` and PointNumber `number`, in
// its place of the layout; false when the blocks are no longer in order.
bool PlaceLine(CanonicalEdition& edition, size_t index, LineKind kind,
               int32_t number) {
  if (kind == LineKind::kBoss) {
    const auto at = static_cast<uint32_t>(edition.points.size());
    edition.blocks.push_back({static_cast<uint32_t>(index), at, at, true});
    const size_t count = edition.blocks.size();
    return count < 2 || Compare(HeldLine(edition.lines, index),
                                HeldLine(edition.lines,
                                         edition.blocks[count - 2].boss)) >= 0;
  }
  if (kind == LineKind::kPoint && !edition.blocks.empty()) {
    CanonicalBlock& block = edition.blocks.back();
    const uint64_t key = PointKey(number, index);
    if (block.end > block.begin && key < edition.points.back()) {
      block.points_in_order = false;
    }
    edition.points.push_back(key);
    ++block.end;
  }
  return true;
}

// Reads the list as it is into memory and cuts it into heading, blocks and
// points, line by line, each line checked as the comparison checks the
// lines it reads; false when it cannot be held.
bool HoldEdition(TextFile& list, uint64_t limit, CanonicalEdition& edition,
                 EditionCheck& check) {
  if (!StartHolding(list, limit, edition.lines)) return false;
  bool blocks_in_order = true;
  try {
    Str255 line;
    while (!AtEndOfFile(list)) {
      ReadLine(list, line);
      const std::string_view text = line.view();
      const LineKind kind = KindOf(text);
      const int32_t number = kind == LineKind::kComment ? 0 : PointNumber(text);
      CheckLine(check, text, kind, number, list.line_cut);
      const size_t index = LineCount(edition.lines);
      if (!HoldLine(edition.lines, text)) return false;
      if (edition.blocks.empty() && kind != LineKind::kBoss) {
        edition.heading = static_cast<uint32_t>(index + 1);
      }
      blocks_in_order &= PlaceLine(edition, index, kind, number);
    }
    for (const CanonicalBlock& block : edition.blocks) {
      if (block.points_in_order) continue;
      std::sort(edition.points.begin() + block.begin,
                edition.points.begin() + block.end);
    }
    if (!blocks_in_order) {
      const HeldLines& lines = edition.lines;
      std::stable_sort(
          edition.blocks.begin(), edition.blocks.end(),
          [&lines](const CanonicalBlock& a, const CanonicalBlock& b) {
            return Compare(HeldLine(lines, a.boss), HeldLine(lines, b.boss)) <
                   0;
          });
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The next line of the canonical layout; false after the last.
bool NextLine(CanonicalEdition& e, std::string_view& line) {
  if (e.next_heading < e.heading) {
    line = HeldLine(e.lines, e.next_heading++);
    return true;
  }
  if (e.next_block == e.blocks.size()) return false;
  const CanonicalBlock& block = e.blocks[e.next_block];
  if (e.at_boss) {
    e.at_boss = false;
    e.next_point = block.begin;
    line = HeldLine(e.lines, block.boss);
  } else if (e.next_point < block.end) {
    // The low half of a point's key is its line number.
    line = HeldLine(e.lines, static_cast<uint32_t>(e.points[e.next_point++]));
  } else {
    line = kClosingLine;
    e.at_boss = true;
    ++e.next_block;
  }
  return true;
}

// The ByteSource of a canonical edition: as many whole lines, each with its
// CR LF, as the room takes.
int FillCanonical(void* context, char* buffer, int room) {
  auto& edition = *static_cast<CanonicalEdition*>(context);
  constexpr int kLongestLine = 255 + static_cast<int>(kLineEnd.size());
  int filled = 0;
  std::string_view line;
  while (room - filled >= kLongestLine && NextLine(edition, line)) {
    // An empty line of a list without bytes has no data to copy.
    if (!line.empty()) std::memcpy(buffer + filled, line.data(), line.size());
    filled += static_cast<int>(line.size());
    std::memcpy(buffer + filled, kLineEnd.data(), kLineEnd.size());
    filled += static_cast<int>(kLineEnd.size());
  }
  return filled;
}

}  // namespace

CanonicalResult OpenCanonicalEdition(TextFile& list, CanonicalEdition& edition,
                                     TextFile& canonical, uint64_t limit,
                                     bool check_lines) {
  CanonicalResult result;
  edition = {};
  EditionCheck check;
  if (check_lines) StartEditionCheck(check, list.name.view(), true);
  const bool held = HoldEdition(list, limit, edition, check);
  result.problems = check.counts;
  if (!held) {
    edition = {};
    return result;
  }
  FinishEditionCheck(check);
  OpenForReadingFrom(canonical, {FillCanonical, &edition}, list.name.view());
  result.end = HoldEnd::kHeld;
  return result;
}

}  // namespace quill
