// RefusedAllocations against the test program's operator new.
#include "testing/refused_allocations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <thread>
#include <vector>

namespace quill {
namespace {

TEST(RefusedAllocationsTest, RefusesTheLargeOnesOnEveryThreadWhileItLives) {
  if (!kAllocationsCanBeRefused) GTEST_SKIP() << "no operator new of ours";
  const size_t before = RefusedAllocations::Refusals();
  {
    RefusedAllocations refused(1 << 20);
    EXPECT_THROW(std::vector<char>(1 << 20), std::bad_alloc);
    // The limit is inclusive: 1048576 bytes are refused, 1048575 pass.
    EXPECT_NO_THROW(std::vector<char>((1 << 20) - 1));
    bool thrown = false;
    std::thread([&thrown] {
      try {
        // 262144 elements of 8 bytes ask for 2 MiB, over the limit; the exception must be caught
        // in this thread, since one escaping it would call std::terminate.
        std::vector<uint64_t> v(1 << 18);
      } catch (const std::bad_alloc&) {
        thrown = true;
      }
    }).join();
    EXPECT_TRUE(thrown);
    EXPECT_EQ(new (std::nothrow) char[1 << 21], nullptr);
  }
  // The vector above, the thread's and the nothrow array make three; the count is never reset,
  // hence the difference from `before`.
  EXPECT_EQ(RefusedAllocations::Refusals(), before + 3);
  EXPECT_NO_THROW(std::vector<char>(1 << 20));
}

}  // namespace
}  // namespace quill
