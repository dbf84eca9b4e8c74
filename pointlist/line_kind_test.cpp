/*
 * Runs one table of lines through KindOf and IsBossLine, so that the two cannot drift apart. The
 * cases change case, put a space in front or move a ';' inward, to show that no byte after the
 * first matters.
 */
#include "pointlist/line_kind.h"

#include <gtest/gtest.h>

#include <string_view>

namespace quill {
namespace {

struct KindCase {
  std::string_view line;
  LineKind kind;
};

TEST(LineKindTest, KindByFirstByteAlone) {
  const KindCase cases[] = {
      {"", LineKind::kComment},
      {";", LineKind::kComment},
      {";Point list of net 5020", LineKind::kComment},
      {"; the ;Point lines follow", LineKind::kComment},
      {";point", LineKind::kComment},
      {"Boss,2:5020/100", LineKind::kBoss},
      {"Bogus", LineKind::kBoss},
      {"B", LineKind::kBoss},
      {"boss,2:5020/100", LineKind::kPoint},
      {" Boss,2:5020/100", LineKind::kPoint},
      {"Point,1,Alpha", LineKind::kPoint},
      {"x;Point", LineKind::kPoint},
      {"\xA0;Point", LineKind::kPoint},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(KindOf(c.line), c.kind);
    // The empty line matters here too: IsBossLine has to test for it before it reads a first byte.
    EXPECT_EQ(IsBossLine(c.line), c.kind == LineKind::kBoss);
  }
}

}  // namespace
}  // namespace quill
