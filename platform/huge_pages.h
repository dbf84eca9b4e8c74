// Large tables backed by huge pages where the system has them.
#pragma once

#include <cstddef>

namespace quill {

// Tables from this size on are worth huge pages.
inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// Asks the system to back the whole huge pages within [data, data + bytes)
// by huge pages once they are touched, so that a large table read at random
// costs few page faults and few misses of the address cache. Does nothing
// where the system cannot, or for a range that holds no whole huge page.
void AdviseHugePages(void* data, size_t bytes);

}  // namespace quill
