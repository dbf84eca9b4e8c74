// The configuration's lines as a run holds them: their bytes one after
// another in one block, not a 255-byte text a line, so that a configuration
// of many short lines takes little more memory than its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "platform/fixed_str.h"
#include "platform/held_lines.h"

namespace quill {

// The most bytes a configuration may take: its size on disk, or, read from
// a pipe, its lines' bytes and one a line.
inline constexpr uint64_t kMaxConfigBytes = uint64_t{16} << 20;
// The most memory its lines may take as they are held: their bytes and 4
// bytes a line for where each begins (a file of empty lines takes twice
// its size).
inline constexpr uint64_t kMaxConfigHeld = uint64_t{24} << 20;

// One line of the configuration as read.
struct ConfigLine {
  Str255 text;       // its first 255 bytes
  bool cut = false;  // the line was longer than that
};

// The lines of one configuration, in file order.
struct ConfigLines {
  HeldLines held;
  std::vector<bool> cut;  // one a line: it was longer than 255 bytes
  uint64_t weight = 0;    // the memory the lines take, as kMaxConfigHeld

  // How many lines are held.
  size_t size() const { return LineCount(held); }
  // The line numbered `index`, from 0.
  ConfigLine operator[](size_t index) const;

  // Walks the lines in order, each as a ConfigLine.
  struct Iterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = ConfigLine;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ConfigLine;
    const ConfigLines* lines;
    size_t index;
    ConfigLine operator*() const { return (*lines)[index]; }
    Iterator& operator++() {
      ++index;
      return *this;
    }
    bool operator==(const Iterator& other) const {
      return index == other.index;
    }
  };
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }
};

// How holding a configuration's lines went: held, over kMaxConfigBytes, or
// refused the memory.
enum class LinesEnd : uint8_t { kHeld, kTooLarge, kNoMemory };

// Empties `lines` to hold the lines of `file`; kTooLarge at once when its
// size on disk is over kMaxConfigBytes.
LinesEnd StartConfigLines(const TextFile& file, ConfigLines& lines);

// Adds one line as ReadLine gave it, `cut` when it was longer; kTooLarge
// past kMaxConfigBytes or kMaxConfigHeld. `lines` are emptied when it does
// not end kHeld.
LinesEnd AddConfigLine(ConfigLines& lines, std::string_view text, bool cut);

}  // namespace quill
