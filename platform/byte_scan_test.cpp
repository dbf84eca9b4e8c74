#include "platform/byte_scan.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace quill {
namespace {

// Each fast path gives what its plain version gives, most of all where the
// fast path hands over to the plain one: at the sixteen-byte pieces and at
// the end of the window it looks through.

TEST(ByteScanTest, FindLineEndAtEveryPlaceAroundThePieces) {
  for (size_t size = 0; size <= 40; ++size) {
    for (size_t at = 0; at <= size; ++at) {
      for (char end : {'\r', '\n'}) {
        // Bytes that differ from CR and LF only in their top bit, or are
        // near them, do not end a line.
        std::string text(size, '\x8d');
        for (size_t i = 0; i < size; i += 3) text[i] = '\x0c';
        if (at < size) text[at] = end;
        SCOPED_TRACE(testing::Message() << size << " " << at);
        const char* p = text.data();
        EXPECT_EQ(FindLineEnd(p, p + size) - p, static_cast<ptrdiff_t>(at));
        EXPECT_EQ(FindLineEndPlain(p, p + size) - p,
                  static_cast<ptrdiff_t>(at));
      }
    }
  }
}

TEST(ByteScanTest, CopyToLineEndAtEveryPlaceOfTheWindow) {
  constexpr int kLimit = 240;
  for (int at = 0; at <= kLimit; ++at) {
    std::string text(kLimit + 16, 'x');
    for (int i = 0; i < kLimit + 16; ++i)
      text[i] = static_cast<char>(' ' + i % 90);
    if (at < kLimit) text[at] = at % 2 ? '\r' : '\n';
    text[kLimit] = '\n';  // beyond the window: never seen
    SCOPED_TRACE(at);
    const int want = at < kLimit ? at : -1;
    char fast[kLimit] = {};
    char plain[kLimit] = {};
    ASSERT_EQ(CopyToLineEnd(text.data(), kLimit, fast), want);
    ASSERT_EQ(CopyToLineEndPlain(text.data(), kLimit, plain), want);
    EXPECT_EQ(LineEndWithin(text.data(), kLimit), want);
    EXPECT_EQ(LineEndWithinPlain(text.data(), kLimit), want);
    if (want > 0) {
      EXPECT_EQ(std::string_view(fast, want), text.substr(0, want));
      EXPECT_EQ(std::string_view(plain, want), text.substr(0, want));
    }
  }
}

TEST(ByteScanTest, SameBytesWithADifferenceAtEveryPlace) {
  for (size_t size = 0; size <= 50; ++size) {
    // One byte more on each side, which must never be looked at (built
    // without a string sum, of which g++ 12 warns in Release).
    std::string a(size + 2, 'q');
    a.front() = '<';
    a.back() = '>';
    for (size_t at = 0; at <= size; ++at) {
      std::string b(size + 2, 'q');
      b.front() = '[';
      b.back() = ']';
      if (at < size) b[at + 1] = static_cast<char>('q' ^ 0x80);
      SCOPED_TRACE(testing::Message() << size << " " << at);
      const bool want = at == size;
      EXPECT_EQ(SameBytes(a.data() + 1, b.data() + 1, size), want);
      EXPECT_EQ(SameBytesPlain(a.data() + 1, b.data() + 1, size), want);
    }
  }
}

}  // namespace
}  // namespace quill
