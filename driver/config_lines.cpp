/*
 * Keeps each line's bytes and its cut mark under the same index and counts the memory they take; a
 * failure to start or add empties the whole, so no partly held configuration is left.
 */
#include "driver/config_lines.h"

#include <new>

namespace quill {
namespace {

// Empties `lines` after `end`.
LinesEnd Release(ConfigLines& lines, LinesEnd end) {
  lines.held = {};
  lines.cut = {};
  lines.weight = 0;
  return end;
}

LinesEnd Refused(ConfigLines& lines) {
  // `refused` is read before Release runs, which would clear it.
  return Release(
      lines, lines.held.refused ? LinesEnd::kNoMemory : LinesEnd::kTooLarge);
}

}  // namespace

ConfigLine ConfigLines::operator[](size_t index) const {
  ConfigLine line;
  Assign(line.text, HeldLine(held, index));
  line.cut = cut[index];
  return line;
}

LinesEnd StartConfigLines(const TextFile& file, ConfigLines& lines) {
  Release(lines, LinesEnd::kHeld);
  if (!StartHolding(file, kMaxConfigBytes, lines.held)) return Refused(lines);
  return LinesEnd::kHeld;
}

LinesEnd AddConfigLine(ConfigLines& lines, std::string_view text, bool cut) {
  // An empty line still weighs 4 bytes, and one of 10 bytes weighs 14.
  lines.weight += text.size() + sizeof(uint32_t);
  if (lines.weight > kMaxConfigHeld) return Release(lines, LinesEnd::kTooLarge);
  if (!HoldLine(lines.held, text)) return Refused(lines);
  try {
    lines.cut.push_back(cut);
  } catch (const std::bad_alloc&) {
    return Release(lines, LinesEnd::kNoMemory);
  }
  return LinesEnd::kHeld;
}

}  // namespace quill
