// The sysop names already counted in the current net block: a hash set of
// names of at most 30 bytes, emptied at every new block.
#pragma once

#include <string_view>

namespace quill {

struct SeenNames;  // defined by the statistics helper

}  // namespace quill
