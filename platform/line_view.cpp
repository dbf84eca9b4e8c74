#include "platform/line_view.h"

namespace quill {

std::string_view ReadLineOutOfBuffer(TextFile& file, Str255& spare) {
  if (file.line_hook != nullptr) {
    ReadLine(file, spare);
    return spare.view();
  }
  std::string_view line;
  TakeLine(file, line);
  return line;
}

}  // namespace quill
