#include "driver/keyword_hint.h"

#include <gtest/gtest.h>

namespace quill {
namespace {

TEST(MeantKeywordTest, AWordCloseToAKeywordNamesIt) {
  struct Case {
    const char* word;
    const char* meant;  // "" for none
  } cases[] = {
      // A letter missing, added, doubled, replaced or swapped.
      {"SYSOPLST", "SYSOPLIST"},
      {"OUTFIL", "OUTFILE"},
      {"OLDPOINTLISTT", "OLDPOINTLIST"},
      {"NEWPOINTLLIST", "NEWPOINTLIST"},
      {"XOUTFILE", "OUTFILE"},
      {"STATFILR", "STATFILE"},
      {"NOTPIONT", "NOTPOINT"},
      {"ANYODRER", "ANYORDER"},
      {"OSYSPLIST", ""},  // two letters moved
      // In any case, and with '_' or '-' inside.
      {"SysopLst", "SYSOPLIST"},
      {"ANY_ORDER", "ANYORDER"},
      {"any-order", "ANYORDER"},
      {"Old_Point_List", "OLDPOINTLIST"},
      {"SYSOP_LST", "SYSOPLIST"},
      // A keyword with more after it.
      {"STATFILES", "STATFILE"},
      {"Outfile2", "OUTFILE"},
      {"OUTFILE=report.txt", "OUTFILE"},
      {"NEWPOINTLISTS", "NEWPOINTLIST"},
      // The keywords themselves, in any case: not almost right.
      {"OUTFILE", ""},
      {"outfile", ""},
      {"SysopList", ""},
      {"ANYORDER", ""},
      // Words of free text, and keywords left out.
      {"COMPLETE", ""},
      {"Complete", ""},
      {"POINTLIST", ""},
      {"LIST", ""},
      {"FILE", ""},
      {"OUT", ""},
      {"Reserved", ""},
      {"", ""},
      {"STAT", ""},
      {"SYSOPS", ""},
      {"POINT", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeantKeyword(c.word), c.meant) << c.word;
  }
}

TEST(FirstWordTest, RunsFromTheFirstByteNotBlankToTheNextBlank) {
  EXPECT_EQ(FirstWord("SYSOPLST sysops.lst"), "SYSOPLST");
  EXPECT_EQ(FirstWord("  \tOUTFIL\tr.txt"), "OUTFIL");
  EXPECT_EQ(FirstWord("ANY_ORDER"), "ANY_ORDER");
  EXPECT_EQ(FirstWord("   "), "");
  EXPECT_EQ(FirstWord(""), "");
}

}  // namespace
}  // namespace quill
