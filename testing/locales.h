// Test support: a named locale for the process, built with localedef into
// a scratch directory when the system has not installed it.
#pragma once

#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "testing/scratch_dir.h"

namespace quill {

// The variable's value; empty when it is not set.
inline std::optional<std::string> SavedVariable(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Sets the variable back to `saved`, or unsets it.
inline void RestoreVariable(const char* variable,
                            const std::optional<std::string>& saved) {
  if (saved) {
    ::setenv(variable, saved->c_str(), 1);
  } else {
    ::unsetenv(variable);
  }
}

// A locale to try: its name, and the definition and character map that
// localedef builds it from.
struct TestLocale {
  const char* name;     // "ja_JP.UTF-8"
  const char* source;   // "ja_JP"
  const char* charmap;  // "UTF-8"
};

// While it lives, one locale is the process's (see Set); afterwards the C
// locale again, with LC_ALL and LOCPATH as they were in the environment.
class LocaleScope {
 public:
  LocaleScope()
      : lc_all_(SavedVariable("LC_ALL")), locpath_(SavedVariable("LOCPATH")) {}
  ~LocaleScope() {
    RestoreVariable("LC_ALL", lc_all_);
    RestoreVariable("LOCPATH", locpath_);
    std::setlocale(LC_ALL, "C");
  }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

  // Makes `locale` the process's locale (LC_ALL, also in the environment,
  // so that setlocale(LC_ALL, "") takes it too). When it is not installed
  // it is built into the scratch directory and LOCPATH names that. False,
  // with `why` for the skip message, when it can be had neither way (no
  // localedef, no definition or character map).
  bool Set(const TestLocale& locale, std::string& why) {
    ::unsetenv("LOCPATH");
    ::setenv("LC_ALL", locale.name, 1);
    if (std::setlocale(LC_ALL, locale.name) != nullptr) return true;
    if (std::system("command -v localedef >/dev/null 2>&1") != 0) {
      why = "localedef is missing: the locale " + std::string(locale.name) +
            " cannot be built";
      return false;
    }
    // localedef may end non-zero for warnings of its own and still build
    // the locale: whether setlocale takes it decides.
    const std::string command = std::string("localedef -c -i ") +
                                locale.source + " -f " + locale.charmap + " '" +
                                dir_.File(locale.name) + "' >/dev/null 2>&1";
    [[maybe_unused]] const int status = std::system(command.c_str());
    ::setenv("LOCPATH", dir_.path.c_str(), 1);
    if (std::setlocale(LC_ALL, locale.name) != nullptr) return true;
    why = std::string("localedef could not build ") + locale.name +
          " (its definition or character map is not installed)";
    return false;
  }

 private:
  ScratchDir dir_;
  std::optional<std::string> lc_all_, locpath_;
};

// While it lives, the locale variables of the environment (LC_ALL, LC_TIME,
// LC_CTYPE, LANG, LOCPATH) are unset, for a test to set as it needs;
// afterwards they are as they were, and the process's locale is C again.
class LocaleVariables {
 public:
  LocaleVariables() {
    for (size_t i = 0; i < kCount; ++i) {
      saved_[i] = SavedVariable(kNames[i]);
      ::unsetenv(kNames[i]);
    }
  }
  ~LocaleVariables() {
    for (size_t i = 0; i < kCount; ++i) RestoreVariable(kNames[i], saved_[i]);
    std::setlocale(LC_ALL, "C");
  }
  LocaleVariables(const LocaleVariables&) = delete;
  LocaleVariables& operator=(const LocaleVariables&) = delete;

 private:
  static constexpr size_t kCount = 5;
  static constexpr const char* kNames[kCount] = {"LC_ALL", "LC_TIME",
                                                 "LC_CTYPE", "LANG", "LOCPATH"};
  std::optional<std::string> saved_[kCount];
};

}  // namespace quill
