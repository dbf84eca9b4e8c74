// Each fast byte scan over arbitrary bytes, checked against its plain
// reference version: both must give the same answer for every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/byte_scan.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_byte_scan: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (quill::CommaFieldNumber(text) != quill::CommaFieldNumberPlain(text)) {
    Fail("CommaFieldNumber differs from its plain reading");
  }
  return 0;
}
