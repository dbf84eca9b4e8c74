// The canonical order of an arbitrary list, against a plain model of it:
// the lines before the first Boss line as they are, then the blocks ordered
// by a stable sort of their addresses (their Boss lines up to the second
// comma), each with its point lines ordered
// by a stable sort of their numbers, its comment lines gone and a ";" after
// it. Ordering the canonical list again changes nothing. A limit below what
// the list takes leaves nothing open and no error pending.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "compare/canonical_order.h"
#include "platform/held_lines.h"
#include "platform/text_file.h"
#include "pointlist/line_kind.h"
#include "pointlist/point_fields.h"

namespace {

using quill::LineKind;

[[noreturn]] void Fail(const char* what) {
  fprintf(stderr, "%s\n", what);
  abort();
}

// The context of every file the target opens.
quill::IoContext g_io{quill::SystemFiles()};

std::vector<std::string> ReadLines(quill::TextFile& file) {
  std::vector<std::string> lines;
  quill::Str255 line;
  while (!quill::AtEndOfFile(file)) {
    quill::ReadLine(file, line);
    lines.emplace_back(line.view());
  }
  return lines;
}

std::vector<std::string> LinesOf(std::string_view data) {
  quill::TextFile file{g_io};
  quill::OpenForReadingBytes(file, data, "list");
  return ReadLines(file);
}

// A Boss line up to its second comma: the node's address, by which the
// blocks are ordered.
std::string Address(const std::string& boss) {
  const size_t first = boss.find(',');
  return first == std::string::npos ? boss
                                    : boss.substr(0, boss.find(',', first + 1));
}

// The model: the canonical lines of `lines`.
std::vector<std::string> Model(const std::vector<std::string>& lines) {
  struct Block {
    std::string boss;
    std::vector<std::string> points;
  };
  std::vector<std::string> out;
  std::vector<Block> blocks;
  for (const std::string& line : lines) {
    LineKind kind = quill::KindOf(line);
    if (kind == LineKind::kBoss) {
      blocks.push_back({line, {}});
    } else if (blocks.empty()) {
      out.push_back(line);
    } else if (kind == LineKind::kPoint) {
      blocks.back().points.push_back(line);
    }
  }
  std::stable_sort(
      blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
        return quill::Compare(Address(a.boss), Address(b.boss)) < 0;
      });
  for (Block& block : blocks) {
    std::stable_sort(block.points.begin(), block.points.end(),
                     [](const std::string& a, const std::string& b) {
                       return quill::PointNumber(a) < quill::PointNumber(b);
                     });
    out.push_back(block.boss);
    out.insert(out.end(), block.points.begin(), block.points.end());
    out.push_back(";");
  }
  return out;
}

// The canonical lines of `data`, or false when it is not held.
bool Canonical(std::string_view data, uint64_t limit,
               std::vector<std::string>& lines) {
  quill::TextFile list{g_io};
  quill::TextFile canonical{g_io};
  quill::OpenForReadingBytes(list, data, "list");
  quill::CanonicalEdition edition;
  if (quill::OpenCanonicalEdition(list, edition, canonical, limit).end !=
      quill::HoldEnd::kHeld) {
    if (canonical.state != quill::FileState::kClosed) {
      Fail("a list not held left its canonical file open");
    }
    return false;
  }
  lines = ReadLines(canonical);
  quill::CloseTextFile(canonical);
  return true;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_io.pending_error = 0;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = LinesOf(input);
  std::vector<std::string> canonical;
  if (!Canonical(input, quill::kMaxHeldSize, canonical)) {
    Fail("a small list was not held");
  }
  if (canonical != Model(lines)) Fail("the canonical list is not the model's");
  std::vector<std::string> again;
  if (!Canonical(Joined(canonical), quill::kMaxHeldSize, again) ||
      again != canonical) {
    Fail("ordering the canonical list again changed it");
  }
  uint64_t held = 0;
  for (const std::string& line : lines) held += line.size() + 1;
  if (held > 0 && Canonical(input, held - 1, again)) {
    Fail("a list over its limit was held");
  }
  if (g_io.pending_error != 0) Fail("an error is left pending");
  return 0;
}
