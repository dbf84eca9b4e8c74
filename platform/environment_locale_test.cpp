/*
 * Runs SetLocaleFromEnvironment under different sets of locale variables, and compares its result
 * and the variable and locale it blames with those expected.
 */
#include "platform/environment_locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <utility>
#include <vector>

#include "testing/locales.h"

namespace quill {
namespace {

TEST(SetLocaleFromEnvironmentTest, NamesTheVariableWhoseLocaleCannotLoad) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> set;
    bool loads;
    // Empty when the locale loads, since `failed` starts empty and is then left untouched.
    const char* variable;
    const char* name;
  } cases[] = {
      {"nothing set", {}, true, "", ""},
      {"C everywhere", {{"LANG", "C"}, {"LC_TIME", "C.UTF-8"}}, true, "", ""},
      {"LC_TIME not installed",
       {{"LANG", "C.UTF-8"}, {"LC_TIME", "xx_XX.UTF-8"}},
       false,
       "LC_TIME",
       "xx_XX.UTF-8"},
      {"LANG not installed, LC_TIME fine",
       {{"LANG", "xx_XX.UTF-8"}, {"LC_TIME", "C"}},
       false,
       "LANG",
       "xx_XX.UTF-8"},
      {"LC_ALL decides over LC_TIME",
       {{"LC_ALL", "yy_YY"}, {"LC_TIME", "C"}},
       false,
       "LC_ALL",
       "yy_YY"},
      {"LC_ALL=C hides a bad LANG",
       {{"LC_ALL", "C"}, {"LANG", "xx_XX.UTF-8"}},
       true,
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocaleVariables scope;
    for (const auto& [name, value] : c.set) ::setenv(name, value, 1);
    UnloadableLocale failed;
    EXPECT_EQ(SetLocaleFromEnvironment(failed), c.loads);
    // With LANG bad and LC_TIME=C, LC_TIME loads and is passed over; LC_CTYPE, unset, falls back
    // to LANG, which gets the blame.
    EXPECT_EQ(failed.variable, c.variable);
    EXPECT_EQ(failed.name, c.name);
    if (!c.loads) {
      // A failed setlocale changes nothing, so this also needs the C.UTF-8 loaded by an earlier
      // case to be gone.
      EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
    }
  }
}

}  // namespace
}  // namespace quill
