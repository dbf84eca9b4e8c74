/*
 * Gives ReadLineView its copying path, for lines the buffer cannot show whole.
 */
#include "platform/line_view.h"

namespace quill {

std::string_view ReadLineIntoSpare(TextFile& file, Str255& spare) {
  ReadLine(file, spare);
  return spare.view();
}

}  // namespace quill
