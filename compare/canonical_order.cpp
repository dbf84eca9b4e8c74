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

// Reads the list as it is into memory, line by line, each line checked
// as the comparison checks the lines it reads.
bool HoldEdition(TextFile& list, uint64_t limit, HeldLines& lines,
                 EditionCheck& check) {
  if (!StartHolding(list, limit, lines)) return false;
  Str255 line;
  while (!AtEndOfFile(list)) {
    ReadLine(list, line);
    const std::string_view text = line.view();
    const LineKind kind = KindOf(text);
    const int32_t number = kind == LineKind::kComment ? 0 : PointNumber(text);
    CheckLine(check, text, kind, number, list.line_cut);
    if (!HoldLine(lines, text)) return false;
  }
  return true;
}

// Cuts the held lines into heading, blocks and points; says whether the
// blocks are in order.
bool CutIntoBlocks(CanonicalEdition& edition) {
  const HeldLines& lines = edition.lines;
  const size_t count = LineCount(lines);
  size_t i = 0;
  while (i < count && KindOf(HeldLine(lines, i)) != LineKind::kBoss) ++i;
  edition.heading = static_cast<uint32_t>(i);
  bool blocks_in_order = true;
  int32_t last_number = 0;
  for (; i < count; ++i) {
    std::string_view line = HeldLine(lines, i);
    switch (KindOf(line)) {
      case LineKind::kBoss: {
        if (!edition.blocks.empty() &&
            Compare(line, HeldLine(lines, edition.blocks.back().boss)) < 0) {
          blocks_in_order = false;
        }
        const auto at = static_cast<uint32_t>(edition.points.size());
        edition.blocks.push_back({static_cast<uint32_t>(i), at, at, true});
        break;
      }
      case LineKind::kPoint: {
        CanonicalBlock& block = edition.blocks.back();
        const int32_t number = PointNumber(line);
        if (block.end > block.begin && number < last_number) {
          block.points_in_order = false;
        }
        last_number = number;
        edition.points.push_back(static_cast<uint32_t>(i));
        ++block.end;
        break;
      }
      case LineKind::kComment:
        break;
    }
  }
  return blocks_in_order;
}

// Orders the points of a block by number; equal numbers keep their file
// order, as the line number breaks the tie. `keys` is scratch space.
void OrderPoints(CanonicalEdition& edition, const CanonicalBlock& block,
                 std::vector<uint64_t>& keys) {
  keys.clear();
  for (uint32_t k = block.begin; k < block.end; ++k) {
    const uint32_t line = edition.points[k];
    // The sign bit flipped, so that unsigned order is signed order.
    const uint32_t number =
        static_cast<uint32_t>(PointNumber(HeldLine(edition.lines, line))) ^
        0x80000000u;
    keys.push_back(static_cast<uint64_t>(number) << 32 | line);
  }
  std::sort(keys.begin(), keys.end());
  for (uint32_t k = block.begin; k < block.end; ++k) {
    edition.points[k] = static_cast<uint32_t>(keys[k - block.begin]);
  }
}

// Works out the canonical layout of the held lines; false when the memory
// for it cannot be had.
bool OrderEdition(CanonicalEdition& edition) {
  try {
    const bool blocks_in_order = CutIntoBlocks(edition);
    std::vector<uint64_t> keys;
    for (const CanonicalBlock& block : edition.blocks) {
      if (!block.points_in_order) OrderPoints(edition, block, keys);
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
    line = HeldLine(e.lines, e.points[e.next_point++]);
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
                                     TextFile& canonical, uint64_t limit) {
  CanonicalResult result;
  edition = {};
  EditionCheck check;
  StartEditionCheck(check, list.name.view(), true);
  const bool held = HoldEdition(list, limit, edition.lines, check);
  result.problems = check.counts;
  if (!held || !OrderEdition(edition)) {
    edition = {};
    return result;
  }
  FinishEditionCheck(check);
  OpenForReadingFrom(canonical, {FillCanonical, &edition}, list.name.view());
  result.held = true;
  return result;
}

}  // namespace quill
