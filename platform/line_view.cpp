/*
 * Reads a line straight through TakeLine, without trying the inline quick paths first.
 */
#include "platform/line_view.h"

namespace quill {

std::string_view ReadLineOutOfBuffer(TextFile& file) {
  std::string_view line;
  TakeLine(file, line);
  return line;
}

}  // namespace quill
