// Test support: the process's local time zone set to UTC while in scope.
#pragma once

#include <stdlib.h>
#include <time.h>

#include <string>

namespace quill {

// Sets TZ to UTC, and gives TZ back as it was at the end of the scope.
struct UtcZone {
  bool had_zone = false;
  std::string zone;

  UtcZone() {
    const char* tz = ::getenv("TZ");
    had_zone = tz != nullptr;
    if (had_zone) zone = tz;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  ~UtcZone() {
    if (had_zone) {
      ::setenv("TZ", zone.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  UtcZone(const UtcZone&) = delete;
  UtcZone& operator=(const UtcZone&) = delete;
};

}  // namespace quill
