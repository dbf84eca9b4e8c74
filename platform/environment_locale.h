// The process's locale as the environment names it (LC_ALL, LC_TIME, LANG,
// ...), and which name could not be loaded when it fails: a locale named
// but not installed otherwise leaves the dates in the C form without a
// word.
#pragma once

#include <string>

namespace quill {

// A variable of the environment whose locale cannot be loaded.
struct UnloadableLocale {
  std::string variable;  // "LC_ALL", "LC_TIME", "LANG", ...; empty: unknown
  std::string name;      // the locale it names
};

// Sets the process's locale from the environment, as setlocale(LC_ALL, "")
// does; true when that loads. Otherwise the process keeps the C locale and
// `failed` names the variable that decides a category (LC_TIME asked
// first) and its locale that cannot be loaded.
bool SetLocaleFromEnvironment(UnloadableLocale& failed);

}  // namespace quill
