#include "pointlist/sysop_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace quill {
namespace {

// Each fast path gives what its plain version gives, most of all where the
// fast path hands over to the plain one: at the sixteen-byte pieces and at
// the end of the window it looks through.

struct FieldCase {
  std::string line;
  std::string field;
};

TEST(SysopNameTest, SysopFieldAroundTheWindow) {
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
    EXPECT_EQ(SysopField(c.line), c.field);
    EXPECT_EQ(SysopFieldPlain(c.line), c.field);
  }
}

TEST(SysopNameTest, UpperCaseNameKeyOfEveryLength) {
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

TEST(SysopNameTest, SameNameKeySeesADifferenceInEveryByte) {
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

TEST(SysopNameTest, TakesTheFifthFieldOnlyWhenAFifthCommaClosesIt) {
  struct Case {
    std::string_view line, field;
  } cases[] = {
      {"Point,3,My_Station,Some_Town,Some_Sysop,-Unpublished-,9600,XA",
       "Some_Sysop"},
      {"Point,3,My_Station,Some_Town,Some_Sysop", ""},
      {"Point,3,My_Station,Some_Town,,-Unpublished-", ""},
      {"Point,3,a,b, Jo hn ,x", " Jo hn "},
      {"Point,3,a,b,c,", "c"},
      {",,,,,", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SysopField(c.line), c.field) << c.line;
  }
}

TEST(SysopNameTest, FindsTheFieldWhereverItsCommasStand) {
  // The field's commas move across every byte position up to past 100,
  // through lines of every length from 29 bytes on.
  for (int pad = 0; pad <= 90; ++pad) {
    std::string name = "Name" + std::to_string(pad);
    std::string head = "Point,3," + std::string(pad, 's') + ",Town," + name;
    EXPECT_EQ(SysopField(head + ",-Unpublished-,9600,XA"), name) << pad;
    EXPECT_EQ(SysopField(head + ","), name) << pad;
    EXPECT_EQ(SysopField(head), "") << pad;
  }
}

TEST(SysopNameTest, CutsAndUpperCasesTheFieldWhereverItStands) {
  // Fields of 0 to 40 bytes at every place of a 255-byte line, so that the
  // thirty bytes read at once reach past the field, and near the end past
  // the line.
  const std::string kBytes = "aZz_ \xA0\xE0{`@9,";
  for (int length = 0; length <= 40; ++length) {
    std::string field;
    for (int i = 0; i < length; ++i) {
      char c =
          kBytes[static_cast<size_t>(i * 7 + length) % (kBytes.size() - 1)];
      field += c;
    }
    std::string upper = field.substr(0, 30);
    for (char& c : upper) c = UpperCaseByte(c);
    for (int pad = 0; pad + 13 + length <= 255; ++pad) {
      std::string text = "P,1," + std::string(pad, 'y') + ",b," + field + ",";
      text += std::string(255 - text.size(), 'q');
      Str255 line = MakeStr(text);
      NameKey key = SysopNameKey(line);
      ASSERT_TRUE(SameNameKey(key, MakeNameKey(upper))) << length << " " << pad;
      ASSERT_EQ(key.bytes[kNameLengthByte], upper.size());
    }
  }
}

TEST(SysopNameTest, AKeyHoldsTheFirstThirtyBytesZeroPaddedAndTheLength) {
  NameKey key = MakeNameKey(std::string(30, 'Q') + "TAIL");
  EXPECT_EQ(key.bytes[kNameLengthByte], 30);
  EXPECT_EQ(key.bytes[29], 'Q');
  EXPECT_EQ(key.bytes[kNameGenerationByte], 0);
  key = MakeNameKey("AB");
  EXPECT_EQ(key.bytes[0], 'A');
  EXPECT_EQ(key.bytes[1], 'B');
  for (int i = 2; i < kNameLengthByte; ++i) EXPECT_EQ(key.bytes[i], 0) << i;
  EXPECT_EQ(key.bytes[kNameLengthByte], 2);
}

}  // namespace
}  // namespace quill
