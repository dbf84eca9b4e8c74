#include "platform/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace quill {
namespace {

TEST(HugePagesTest, AdvisedMemoryKeepsWhatIsWrittenAtAnyAlignment) {
  // Ranges too small for a huge page, unaligned ones and large ones: the
  // hint never changes what the memory holds.
  for (size_t bytes : {size_t{0}, size_t{100}, kHugePageBytes - 1,
                       kHugePageBytes + 12345, 3 * kHugePageBytes}) {
    std::vector<uint8_t> table;
    table.reserve(bytes + 7);
    AdviseHugePages(table.data() + 7, bytes);
    table.resize(bytes + 7);
    for (size_t i = 0; i < table.size(); i += 4093) {
      table[i] = static_cast<uint8_t>(i * 7);
    }
    for (size_t i = 0; i < table.size(); i += 4093) {
      ASSERT_EQ(table[i], static_cast<uint8_t>(i * 7)) << bytes << " " << i;
    }
  }
}

}  // namespace
}  // namespace quill
