/*
 * Packs lines into one byte array, with a table of offsets that has one entry more than there are
 * lines; a line's length is the difference of two neighbouring entries. StartHolding has to come
 * first, as it sets the limit and stores the opening 0. Any failure leaves no lines held, and
 * `refused` tells a lack of memory from a limit passed.
 */
#include "platform/held_lines.h"

#include <new>

#include "platform/huge_pages.h"

namespace quill {

int64_t SizeOnDisk(const TextFile& file) {
  FileStatus status;
  if (file.handle < 0 || file.files->StatHandle(file.handle, status) != 0 ||
      status.kind != FileKind::kRegular) {
    return -1;
  }
  return status.size;
}

namespace {

void Release(HeldLines& lines) {
  lines.bytes = {};
  lines.starts = {};
  lines.held = 0;
}

}  // namespace

bool StartHolding(const TextFile& file, uint64_t limit, HeldLines& lines) {
  Release(lines);
  lines.refused = false;
  lines.limit = limit < kMaxHeldSize ? limit : kMaxHeldSize;
  const int64_t size = SizeOnDisk(file);
  // A size of -1, as for a pipe, skips this check and the reserve; PassLine then enforces the
  // limit line by line.
  if (size > 0 && static_cast<uint64_t>(size) > lines.limit) return false;
  try {
    // A file's lines never take more bytes than the file does.
    if (size > 0) {
      lines.bytes.reserve(static_cast<size_t>(size));
      // Comes before any line is stored, because the advice takes effect as pages are first
      // touched.
      AdviseHugePages(lines.bytes.data(), lines.bytes.capacity());
    }
    lines.starts.push_back(0);
  } catch (const std::bad_alloc&) {
    Release(lines);
    lines.refused = true;
    return false;
  }
  return true;
}

bool PassLine(HeldLines& lines, size_t size) {
  // The extra byte makes empty lines count too, which bounds the table of starts.
  lines.held += size + 1;
  if (lines.held <= lines.limit) return true;
  Release(lines);
  return false;
}

bool HoldLine(HeldLines& lines, std::string_view line) {
  if (!PassLine(lines, line.size())) return false;
  try {
    lines.bytes.insert(lines.bytes.end(), line.begin(), line.end());
    // The cast loses nothing: the bytes never exceed `held`, which is at most the 32-bit limit
    // here.
    lines.starts.push_back(static_cast<uint32_t>(lines.bytes.size()));
  } catch (const std::bad_alloc&) {
    Release(lines);
    lines.refused = true;
    return false;
  }
  return true;
}

bool HoldLines(TextFile& file, uint64_t limit, HeldLines& lines) {
  if (!StartHolding(file, limit, lines)) return false;
  Str255 line;
  while (!AtEndOfFile(file)) {
    ReadLine(file, line);
    if (!HoldLine(lines, line.view())) return false;
  }
  return true;
}

size_t LineCount(const HeldLines& lines) {
  // After a Release `starts` is empty, and size() - 1 would wrap around.
  return lines.starts.empty() ? 0 : lines.starts.size() - 1;
}

std::string_view HeldLine(const HeldLines& lines, size_t index) {
  // `index` must be below LineCount, since the entry after it is read as well.
  const uint32_t start = lines.starts[index];
  return {lines.bytes.data() + start, lines.starts[index + 1] - start};
}

}  // namespace quill
