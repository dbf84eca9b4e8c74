#include "platform/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "testing/memory_files.h"

namespace quill {
namespace {

// What WriteJsonString writes for `text`.
std::string Json(std::string_view text) {
  MemoryFiles memory;
  IoContext io{memory};
  TextFile out{io};
  CreateForWriting(out, "out");
  WriteJsonString(out, text);
  CloseTextFile(out);
  return memory.Get("out");
}

TEST(JsonTextTest, BytesBecomeTheirCharactersEscapedAsJsonWants) {
  struct Case {
    std::string_view text;
    std::string_view json;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"", R"("")"},
      {"Entry,1,Alpha", R"("Entry,1,Alpha")"},
      {R"(say "hi" \ there)", R"("say \"hi\" \\ there")"},
      {"tab\there\r\n", R"("tab\there\r\n")"},
      {"\b\f", R"("\b\f")"},
      {"\x00\x01\x1a\x1f\x7f"sv, R"("\u0000\u0001\u001a\u001f\u007f")"},
      {" ~/", R"(" ~/")"},
      // Code page 866: the Cyrillic letters, Yo, box drawing, signs and the
      // no-break space of byte 255.
      {"\x80\x9f\xa0\xaf\xe0\xef", "\"АЯапря\""},
      {"\x8c\xae\xe1\xaa\xa2\xa0", "\"Москва\""},
      {"\xf0\xf1\xfc", "\"Ёё№\""},
      {"\xb0\xc4\xdb", "\"░─█\""},
      {"\xf8\xfa\xfd\xfe\xff", "\"°·¤■\u00a0\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(Json(c.text), c.json);
  }
}

// Every byte gives a character of its own: the bytes below 128 themselves,
// the others none of them, each once.
TEST(JsonTextTest, EveryByteHasACharacterOfItsOwn) {
  bool seen[0x2600] = {};
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t c = Cp866Character(static_cast<unsigned char>(byte));
    if (byte < 128) {
      EXPECT_EQ(c, static_cast<char32_t>(byte));
    } else {
      EXPECT_GE(c, 0xA0u) << byte;
    }
    ASSERT_LT(c, 0x2600u) << byte;
    EXPECT_FALSE(seen[c]) << byte;
    seen[c] = true;
  }
}

}  // namespace
}  // namespace quill
