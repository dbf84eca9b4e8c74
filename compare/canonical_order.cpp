#include "compare/canonical_order.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "compare/line_model.h"
#include "platform/held_lines.h"
#include "platform/memory_file.h"

namespace quill {
namespace {

// One node block: its Boss line and its point lines, a range of
// Layout::points.
struct Block {
  uint32_t boss = 0;
  uint32_t begin = 0;
  uint32_t end = 0;
  bool points_in_order = true;
};

// An edition cut into its heading, its blocks and their points, by line
// numbers of the held lines.
struct Layout {
  uint32_t heading = 0;  // the lines before the first Boss line
  std::vector<Block> blocks;
  std::vector<uint32_t> points;
};

// Cuts the held lines into the layout and counts what is out of order.
void CutIntoBlocks(const HeldLines& lines, Layout& layout,
                   CanonicalResult& result) {
  const size_t count = LineCount(lines);
  size_t i = 0;
  while (i < count && KindOf(HeldLine(lines, i)) != LineKind::kBoss) ++i;
  layout.heading = static_cast<uint32_t>(i);
  int32_t last_number = 0;
  for (; i < count; ++i) {
    std::string_view line = HeldLine(lines, i);
    switch (KindOf(line)) {
      case LineKind::kBoss: {
        if (!layout.blocks.empty() &&
            Compare(line, HeldLine(lines, layout.blocks.back().boss)) < 0) {
          ++result.nodes_out_of_order;
        }
        const auto at = static_cast<uint32_t>(layout.points.size());
        layout.blocks.push_back({static_cast<uint32_t>(i), at, at, true});
        break;
      }
      case LineKind::kPoint: {
        Block& block = layout.blocks.back();
        const int32_t number = PointNumber(line);
        if (block.end > block.begin && number < last_number) {
          ++result.points_out_of_order;
          block.points_in_order = false;
        }
        last_number = number;
        layout.points.push_back(static_cast<uint32_t>(i));
        ++block.end;
        break;
      }
      case LineKind::kComment:
        break;
    }
  }
}

// Orders the points of a block by number; equal numbers keep their file
// order, as the line number breaks the tie. `keys` is scratch space.
void OrderPoints(const HeldLines& lines, Layout& layout, const Block& block,
                 std::vector<uint64_t>& keys) {
  keys.clear();
  for (uint32_t k = block.begin; k < block.end; ++k) {
    const uint32_t line = layout.points[k];
    // The sign bit flipped, so that unsigned order is signed order.
    const uint32_t number =
        static_cast<uint32_t>(PointNumber(HeldLine(lines, line))) ^ 0x80000000u;
    keys.push_back(static_cast<uint64_t>(number) << 32 | line);
  }
  std::sort(keys.begin(), keys.end());
  for (uint32_t k = block.begin; k < block.end; ++k) {
    layout.points[k] = static_cast<uint32_t>(keys[k - block.begin]);
  }
}

void PutLine(TextFile& file, std::string_view line) {
  WriteText(file, line);
  WriteLineEnd(file);
}

void WriteLayout(const HeldLines& lines, const Layout& layout,
                 TextFile& canonical) {
  for (uint32_t i = 0; i < layout.heading; ++i) {
    PutLine(canonical, HeldLine(lines, i));
  }
  for (const Block& block : layout.blocks) {
    PutLine(canonical, HeldLine(lines, block.boss));
    for (uint32_t k = block.begin; k < block.end; ++k) {
      PutLine(canonical, HeldLine(lines, layout.points[k]));
    }
    PutLine(canonical, ";");
  }
}

// Holds the edition and works out its canonical layout; false when the
// memory for it cannot be had.
bool MakeLayout(TextFile& list, uint64_t limit, HeldLines& lines,
                Layout& layout, CanonicalResult& result) {
  if (!HoldLines(list, limit, lines)) return false;
  try {
    CutIntoBlocks(lines, layout, result);
    std::vector<uint64_t> keys;
    for (const Block& block : layout.blocks) {
      if (!block.points_in_order) OrderPoints(lines, layout, block, keys);
    }
    if (result.nodes_out_of_order > 0) {
      std::stable_sort(layout.blocks.begin(), layout.blocks.end(),
                       [&lines](const Block& a, const Block& b) {
                         return Compare(HeldLine(lines, a.boss),
                                        HeldLine(lines, b.boss)) < 0;
                       });
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

CanonicalResult WriteCanonicalEdition(TextFile& list, TextFile& canonical,
                                      uint64_t limit) {
  CanonicalResult result;
  {
    HeldLines lines;
    Layout layout;
    if (!MakeLayout(list, limit, lines, layout, result)) return result;
    const int32_t error_before = PendingIoError();
    CreateMemoryFile(canonical, list.name.view());
    if (canonical.state == FileState::kWriting) {
      WriteLayout(lines, layout, canonical);
    }
    // The edition did not fit where it was to go: memory ran out.
    if (error_before == 0 && PendingIoError() != 0) {
      if (canonical.state != FileState::kClosed) CloseTextFile(canonical);
      SetPendingIoError(0);
      return result;
    }
  }
  ReadMemoryFileFromStart(canonical);
  result.held = true;
  return result;
}

}  // namespace quill
