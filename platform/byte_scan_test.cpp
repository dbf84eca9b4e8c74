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

struct FieldCase {
  std::string line;
  std::string field;
};

TEST(ByteScanTest, FifthCommaFieldAroundTheWindow) {
  const std::string pad14(14, 'x');
  const std::string pad60(60, 'x');
  const FieldCase cases[] = {
      {"Point,1,Station,Town,John,-Unpublished-,300", "John"},
      {"P,1,S,T,J,", "J"},                // shorter than a piece
      {"P,1,S,T,J", ""},                  // no fifth comma
      {"P,1,S,T," + pad14 + ",", pad14},  // fifth comma at byte 23
      {"1,2,3," + pad14 + ",J,", "J"},    // ends at byte 24
      {"1,2,3,4" + pad14 + ",,", ""},     // an empty field
      {"1,2,3,4," + std::string(55, 'n') + ",", std::string(55, 'n')},
      // The fifth comma as the 64th byte, then as the 65th.
      {"1,2,3,4," + std::string(55, 'n') + ",tail", std::string(55, 'n')},
      {"1,2,3,4," + std::string(56, 'n') + ",tail", std::string(56, 'n')},
      {"1,2,3," + pad60 + ",name,", "name"},  // fourth comma beyond 64
      {"1,2,3,4," + pad60 + "," + pad60, pad60},
      {std::string(16, ','), ""},
      {std::string(15, ','), ""},
      {"", ""},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(FifthCommaField(c.line), c.field);
    EXPECT_EQ(FifthCommaFieldPlain(c.line), c.field);
  }
}

TEST(ByteScanTest, UpperCaseNameKeyOfEveryLength) {
  // The bytes around the small letters, and code page 866 letters, which
  // stay as they are.
  const std::string bytes =
      "`az{AZ@[\xa0\xe0\xff\x01 John Smith, Jr. abcdefghij";
  for (size_t size = 0; size <= 34 && size <= bytes.size(); ++size) {
    for (size_t readable : {size, size_t{30}, size_t{64}}) {
      if (readable < size) continue;
      SCOPED_TRACE(testing::Message() << size << " " << readable);
      std::string text = bytes + std::string(64, 'q');
      std::string_view name(text.data(), size);
      alignas(16) unsigned char fast[kNameKeyBytes];
      alignas(16) unsigned char plain[kNameKeyBytes];
      std::memset(fast, 0xAA, sizeof fast);
      UpperCaseNameKey(name, readable, fast);
      UpperCaseNameKeyPlain(name, plain);
      EXPECT_EQ(std::memcmp(fast, plain, kNameKeyBytes), 0);
      const size_t n = size < 30 ? size : 30;
      EXPECT_EQ(plain[kNameLengthByte], n);
      EXPECT_EQ(plain[31], 0);
      for (size_t i = 0; i < 30; ++i) {
        const char c = i < n ? text[i] : '\0';
        const char want = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
        EXPECT_EQ(static_cast<char>(plain[i]), want) << i;
      }
    }
  }
}

TEST(ByteScanTest, SameNameKeySeesADifferenceInEveryByte) {
  NameKey key;
  for (int i = 0; i < kNameKeyBytes; ++i) {
    key.bytes[i] = static_cast<unsigned char>(0x41 + i);
  }
  EXPECT_TRUE(SameNameKey(key, key));
  EXPECT_TRUE(SameNameKeyPlain(key, key));
  // One byte off, in either half and by its high bit too, the length and
  // the generation byte included.
  for (int i = 0; i < kNameKeyBytes; ++i) {
    for (unsigned char flip : {0x01, 0x80}) {
      NameKey other = key;
      other.bytes[i] ^= flip;
      SCOPED_TRACE(testing::Message() << i << " " << int{flip});
      EXPECT_FALSE(SameNameKey(key, other));
      EXPECT_FALSE(SameNameKeyPlain(key, other));
    }
  }
}

}  // namespace
}  // namespace quill
