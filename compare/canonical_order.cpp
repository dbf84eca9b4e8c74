#include "compare/canonical_order.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/line_view.h"
#include "pointlist/boss_line.h"
#include "pointlist/line_kind.h"
#include "pointlist/point_fields.h"

namespace quill {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kClosingLine = ";";

// The sort key of a point line: its PointNumber, sign bit flipped, in the
// high half and its number among its block's point lines in the low half.
// Sorted, the numbers ascend and equal numbers keep their file order.
uint64_t PointKey(int32_t number, uint32_t index) {
  // The sign bit flipped, so that unsigned order is signed order.
  const uint32_t high = static_cast<uint32_t>(number) ^ 0x80000000u;
  return static_cast<uint64_t>(high) << 32 | index;
}

// The block being placed: the keys of its points so far, and room to move
// its lines into canonical order when it closes.
struct OpenBlock {
  std::vector<uint64_t> keys;
  std::vector<uint64_t> lines;
};

// Puts the point lines of the last block into canonical order when they
// were not, while they are fresh in the caches. Points kept in reverse need
// no sort: the keys differ, so keys that descend are numbers that descend.
void CloseBlock(CanonicalEdition& edition, OpenBlock& open) {
  if (edition.blocks.empty()) return;
  const CanonicalBlock& block = edition.blocks.back();
  if (!block.points_in_order) {
    const auto begin = edition.points.begin() + block.begin;
    const auto end = edition.points.begin() + block.end;
    if (std::is_sorted(open.keys.begin(), open.keys.end(), std::greater<>())) {
      std::reverse(begin, end);
    } else {
      std::sort(open.keys.begin(), open.keys.end());
      open.lines.assign(begin, end);
      for (size_t i = 0; i < open.keys.size(); ++i) {
        begin[static_cast<ptrdiff_t>(i)] =
            open.lines[static_cast<uint32_t>(open.keys[i])];
      }
    }
  }
  open.keys.clear();
}

bool Rereading(const CanonicalEdition& edition) {
  return edition.window.file != nullptr;
}

// Closes the last block and holds `text`, a Boss line, as the Boss line of
// a new block, its first byte `at` in the file; false when the blocks are
// no longer in order.
bool PlaceBoss(CanonicalEdition& edition, OpenBlock& open,
               std::string_view text, int64_t at, bool& held) {
  const auto index = static_cast<uint32_t>(LineCount(edition.lines));
  held = HoldLine(edition.lines, text);
  if (!held) return true;
  CloseBlock(edition, open);
  const auto begin = static_cast<uint32_t>(edition.points.size());
  edition.blocks.push_back({index, begin, begin, true, at, at});
  const size_t count = edition.blocks.size();
  return count < 2 ||
         CompareNodes(text, HeldLine(edition.lines,
                                     edition.blocks[count - 2].boss)) >= 0;
}

// Places `text`, a point line of PointNumber `number` whose first byte is
// `at` in the file, in the current block; false when it cannot be held.
bool PlacePoint(CanonicalEdition& edition, OpenBlock& open,
                std::string_view text, int64_t at, int32_t number) {
  uint64_t line = LinePlace(at, text.size());
  if (Rereading(edition)) {
    if (!PassLine(edition.lines, text.size())) return false;
  } else {
    line = LineCount(edition.lines);
    if (!HoldLine(edition.lines, text)) return false;
  }
  CanonicalBlock& block = edition.blocks.back();
  const uint64_t key = PointKey(number, block.end - block.begin);
  if (block.end == block.begin) {
    block.first_byte = at;
  } else if (key < open.keys.back()) {
    block.points_in_order = false;
  }
  open.keys.push_back(key);
  edition.points.push_back(line);
  ++block.end;
  block.past_end = at + static_cast<int64_t>(text.size());
  return true;
}

// The point lines placed before the room for all of them is guessed.
constexpr size_t kPointsBeforeGuess = 4096;

// Makes room for the point lines of a file of `size` bytes, guessed from
// the first ones, which took the bytes before `at`, with an eighth more, so
// that the places need not be moved as they grow, nor live twice
// meanwhile; only the pages written take memory. When the guess is short
// they grow as before; when the memory cannot be had, too.
void GuessPointRoom(CanonicalEdition& edition, int64_t size, int64_t at) {
  if (size <= 0 || at <= 0 || at >= size) return;
  const double per_byte = static_cast<double>(edition.points.size()) / at;
  const auto guess =
      static_cast<size_t>(per_byte * static_cast<double>(size) * 1.125) + 1;
  try {
    edition.points.reserve(guess);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
}

// Reads the list as it is and cuts it into heading, blocks and points, line
// by line, each line checked as the comparison checks the lines it reads;
// false when it cannot be held. Comment lines inside the blocks are
// counted against the limit but not kept.
bool HoldEdition(TextFile& list, uint64_t limit, CanonicalEdition& edition,
                 EditionCheck& check, LineCounter* counter) {
  OpenLineWindow(list, edition.window);
  if (!StartHolding(list, limit, edition.lines)) return false;
  const int64_t size = SizeOnDisk(list);
  bool blocks_in_order = true;
  OpenBlock open;
  try {
    while (!AtEndOfFile(list)) {
      const int64_t at = NextByteOffset(list);
      const std::string_view text = ReadLineView(list);
      const LineKind kind = KindOf(text);
      const int32_t number = kind == LineKind::kComment ? 0 : PointNumber(text);
      CheckLine(check, text, kind, number, list.line_cut);
      if (counter != nullptr) CountLine(*counter, text);
      bool held = true;
      if (kind == LineKind::kBoss) {
        blocks_in_order &= PlaceBoss(edition, open, text, at, held);
      } else if (edition.blocks.empty()) {
        held = HoldLine(edition.lines, text);
        edition.heading = static_cast<uint32_t>(LineCount(edition.lines));
      } else if (kind == LineKind::kPoint) {
        held = PlacePoint(edition, open, text, at, number);
        if (edition.points.size() == kPointsBeforeGuess) {
          GuessPointRoom(edition, size, at);
        }
      } else {
        held = PassLine(edition.lines, text.size());
      }
      if (!held) return false;
    }
    CloseBlock(edition, open);
    if (!blocks_in_order) {
      const HeldLines& lines = edition.lines;
      std::stable_sort(
          edition.blocks.begin(), edition.blocks.end(),
          [&lines](const CanonicalBlock& a, const CanonicalBlock& b) {
            return CompareNodes(HeldLine(lines, a.boss),
                                HeldLine(lines, b.boss)) < 0;
          });
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The most bytes one read of the file may take to bring in the point lines
// of several blocks at once, and how many blocks a read looks ahead at.
constexpr int64_t kReadSpan = static_cast<int64_t>(kWindowReadAhead);
constexpr size_t kReadPlanBlocks = 512;

// Makes the window hold the point lines of the block numbered `index` in
// canonical order; false when the file could not be read again. A read
// covers, with it, as many of the blocks that come next in canonical order
// as fit into kReadSpan bytes of the file while their own bytes are at
// least nine tenths of what is read: blocks in file order are read in spans
// of whole blocks, the blocks of a net kept in numeric order (1, 10, 11,
// ..., 2, 20, ...) all at once, and a block far from those after it alone,
// so that the list is read back once and a tenth more at most.
bool LoadBlock(CanonicalEdition& e, size_t index) {
  const CanonicalBlock& block = e.blocks[index];
  if (!Rereading(e) || block.end == block.begin) return true;
  int64_t low = block.first_byte;
  int64_t high = block.past_end;
  int64_t used = high - low;
  int64_t read_low = low;
  int64_t read_high = high;
  const int64_t window_end =
      e.window.start + static_cast<int64_t>(e.window.size);
  const bool held = low >= e.window.start && high <= window_end;
  const size_t last = std::min(e.blocks.size(), index + kReadPlanBlocks);
  for (size_t i = index + 1; !held && i < last; ++i) {
    const CanonicalBlock& next = e.blocks[i];
    if (next.end == next.begin) continue;
    const int64_t next_low = std::min(low, next.first_byte);
    const int64_t next_high = std::max(high, next.past_end);
    if (next_high - next_low > kReadSpan) break;
    low = next_low;
    high = next_high;
    used += next.past_end - next.first_byte;
    if (10 * used >= 9 * (high - low)) {
      read_low = low;
      read_high = high;
    }
  }
  return LoadSpan(e.window, read_low, static_cast<size_t>(read_high - read_low),
                  0);
}

// The point line whose entry in CanonicalEdition::points is `line`.
std::string_view PointLine(const CanonicalEdition& e, uint64_t line) {
  return Rereading(e) ? WindowLine(e.window, line)
                      : HeldLine(e.lines, static_cast<size_t>(line));
}

// Asks for the memory of `block`, the block to give after the current one,
// before it is needed: blocks in canonical order lie anywhere among the
// points, so that each block's first points would otherwise wait for
// memory, while the current block is given.
void PrefetchBlock(const CanonicalEdition& e, const CanonicalBlock& block) {
  constexpr uint32_t kPointsAhead = 64;  // 1 KiB
  constexpr uint32_t kPerCacheLine = 64 / sizeof(uint64_t);
  const uint32_t end = std::min(block.end, block.begin + kPointsAhead);
  for (uint32_t i = block.begin; i < end; i += kPerCacheLine) {
    __builtin_prefetch(&e.points[i]);
  }
  __builtin_prefetch(&e.lines.starts[block.boss]);
}

// The next line of the canonical layout; false after the last, or when
// the file could not be read again (noted as a failed read of the list).
bool NextLine(CanonicalEdition& e, std::string_view& line) {
  if (e.next_heading < e.heading) {
    line = HeldLine(e.lines, e.next_heading++);
    return true;
  }
  if (e.next_block == e.blocks.size()) return false;
  const CanonicalBlock& block = e.blocks[e.next_block];
  if (e.at_boss) {
    if (!LoadBlock(e, e.next_block)) return false;
    if (e.next_block + 1 < e.blocks.size()) {
      PrefetchBlock(e, e.blocks[e.next_block + 1]);
    }
    e.at_boss = false;
    e.next_point = block.begin;
    line = HeldLine(e.lines, block.boss);
  } else if (e.next_point < block.end) {
    line = PointLine(e, e.points[e.next_point++]);
  } else {
    line = kClosingLine;
    e.at_boss = true;
    ++e.next_block;
  }
  return true;
}

constexpr int kLongestLine = 255 + static_cast<int>(kLineEnd.size());

// Writes `line` and its CR LF at `out`; the bytes written.
int PutLine(char* out, std::string_view line) {
  // An empty line of a list without bytes has no data to copy.
  if (!line.empty()) std::memcpy(out, line.data(), line.size());
  std::memcpy(out + line.size(), kLineEnd.data(), kLineEnd.size());
  return static_cast<int>(line.size() + kLineEnd.size());
}

// The point lines of the current block from the next on, each with its CR
// LF, while `room` has a longest line to spare before each; the bytes
// written. Lines read again that follow one another in the file, each
// ended there by CR LF, stand in the window as they are given, and go in
// one copy.
int PutPoints(CanonicalEdition& e, char* out, int room) {
  if (e.at_boss || e.next_block == e.blocks.size()) return 0;
  const CanonicalBlock& block = e.blocks[e.next_block];
  int filled = 0;
  while (e.next_point < block.end && room - filled >= kLongestLine) {
    const uint64_t place = e.points[e.next_point++];
    if (!Rereading(e)) {
      filled +=
          PutLine(out + filled, HeldLine(e.lines, static_cast<size_t>(place)));
      continue;
    }
    const char* window = e.window.bytes.get();
    const int64_t start = e.window.start;
    const int64_t first = PlaceOffset(place);
    int64_t end = first + static_cast<int64_t>(PlaceLength(place));
    while (e.next_point < block.end) {
      const uint64_t next = e.points[e.next_point];
      const int64_t at = PlaceOffset(next);
      if (at != end + 2 || window[end - start] != '\r' ||
          window[end + 1 - start] != '\n' ||
          room - filled - (at - first) < kLongestLine) {
        break;
      }
      end = at + static_cast<int64_t>(PlaceLength(next));
      ++e.next_point;
    }
    filled += PutLine(out + filled, {window + (first - start),
                                     static_cast<size_t>(end - first)});
  }
  return filled;
}

// The ByteSource of a canonical edition: as many whole lines, each with its
// CR LF, as the room takes.
int FillCanonical(void* context, char* buffer, int room) {
  auto& edition = *static_cast<CanonicalEdition*>(context);
  int filled = 0;
  std::string_view line;
  for (;;) {
    filled += PutPoints(edition, buffer + filled, room - filled);
    if (room - filled < kLongestLine || !NextLine(edition, line)) break;
    filled += PutLine(buffer + filled, line);
  }
  return filled;
}

}  // namespace

CanonicalResult OpenCanonicalEdition(TextFile& list, CanonicalEdition& edition,
                                     TextFile& canonical, uint64_t limit,
                                     bool check_lines,
                                     const ListCounting& counting) {
  CanonicalResult result;
  edition = {};
  // The check's tables and its notes take memory too: a refusal of any of
  // it is an edition that cannot be held, as one of the list's own.
  try {
    EditionCheck check;
    if (check_lines) {
      StartEditionCheck(check, *list.io->files, NoteName(list), true);
    }
    PassCounter counter(counting);
    const bool held = HoldEdition(list, limit, edition, check, counter.get());
    result.problems = check.counts;
    result.counts = counter.Counts();
    if (!held) {
      edition = {};
      return result;
    }
    FinishEditionCheck(check);
  } catch (const std::bad_alloc&) {
    edition = {};
    return result;
  }
  OpenForReadingFrom(canonical, {FillCanonical, &edition}, list.name.view());
  result.end = HoldEnd::kHeld;
  return result;
}

}  // namespace quill
