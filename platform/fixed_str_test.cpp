/*
 * Pins down the edges of the fixed-capacity strings: cutting at the capacity, positions that count
 * from 1, and comparison by unsigned bytes. The tables run one call over positions and counts
 * inside, at and beyond the ends of a short text. Bytes above 127 are there to show that they are
 * neither negative nor folded as letters.
 */
#include "platform/fixed_str.h"

#include <gtest/gtest.h>

#include <string>

namespace quill {
namespace {

TEST(FixedStrTest, StoringKeepsTheFirstBytes) {
  Str30 s;
  Assign(s, std::string(40, 'x'));
  EXPECT_EQ(s.size(), 30);
  Str255 t = MakeStr(std::string(300, 'y'));
  EXPECT_EQ(t.size(), 255);
  // The text is full, so there is no room and `len`, a single byte, stays at 255 instead of
  // wrapping.
  Append(t, "more");
  EXPECT_EQ(t.size(), 255);
  Str255 u = MakeStr("ab");
  Append(u, "cd");
  EXPECT_EQ(u.view(), "abcd");
}

TEST(FixedStrTest, Piece) {
  struct Case {
    int p, n;
    // Position 0 is raised to 1 with the count left as it is, so {0, 2} gives two bytes, not one.
    std::string_view want;
  } cases[] = {
      {1, 3, "abc"}, {0, 2, "ab"}, {-5, 1, "a"}, {4, 10, "def"},
      {6, 1, "f"},   {7, 1, ""},   {2, 0, ""},   {2, -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Piece("abcdef", c.p, c.n), c.want) << c.p << "," << c.n;
  }
  EXPECT_EQ(PieceFrom("abcdef", 3), "cdef");
  EXPECT_EQ(PieceFrom("abcdef", 7), "");
}

TEST(FixedStrTest, Find) {
  EXPECT_EQ(Find("c", "abcabc"), 3);
  EXPECT_EQ(Find("abc", "abcabc"), 1);
  EXPECT_EQ(Find("", "abc"), 0);
  EXPECT_EQ(Find("abcd", "abc"), 0);
  EXPECT_EQ(Find("x", "abc"), 0);
}

TEST(FixedStrTest, Delete) {
  struct Case {
    int p, n;
    // Unlike in Piece, position 0 changes nothing here. For {5, 10} the count is cut to the 2
    // bytes left.
    std::string_view want;
  } cases[] = {
      {1, 2, "cdef"},   {5, 10, "abcd"},  {0, 2, "abcdef"},
      {7, 1, "abcdef"}, {2, 0, "abcdef"}, {6, 1, "abcde"},
  };
  for (const Case& c : cases) {
    Str255 s = MakeStr("abcdef");
    Delete(s, c.p, c.n);
    EXPECT_EQ(s.view(), c.want) << c.p << "," << c.n;
  }
}

TEST(FixedStrTest, CompareIsUnsignedAndPrefixIsSmaller) {
  // Digits compare as bytes, not numbers: '1' is below '9', so 10 comes before 9.
  EXPECT_LT(Compare("Item,9:999/10", "Item,9:999/9"), 0);
  EXPECT_LT(Compare("abc", "abcd"), 0);
  // 0xA0 is 160 unsigned, above 'a' (97); as a signed char it would be -96.
  EXPECT_GT(Compare("\xA0", "a"), 0);
  EXPECT_EQ(Compare("abc", "abc"), 0);
  EXPECT_LT(Compare("", "a"), 0);
}

TEST(FixedStrTest, UpperCaseAndRemoveSpaces) {
  // '`' and '{' stand just before 'a' and just after 'z', so they catch a range one too wide.
  Str255 s = MakeStr("abz AZ \xA0\xE0{`");
  UpperCaseAscii(s);
  EXPECT_EQ(s.view(), "ABZ AZ \xA0\xE0{`");
  Str255 t = MakeStr(" a b\tc  ");
  RemoveSpaces(t);
  EXPECT_EQ(t.view(), "ab\tc");
}

TEST(FixedStrTest, EqualIgnoringAsciiCaseFoldsLettersOnly) {
  struct Case {
    std::string_view a, b;
    bool equal;
  } cases[] = {
      {"Entry", "eNTRY", true},
      {"", "", true},
      {"Hold", "Hol", false},
      // '@' and '`', '[' and '{' lie 32 apart as the letters do.
      {"@[", "`{", false},
      {"\xC0", "\xE0", false},  // no folding outside ASCII
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace quill
