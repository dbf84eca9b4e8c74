// Each fast byte scan and each quick read of a point line's fields over
// arbitrary bytes, checked against its plain reference version: both must give
// the same answer for every input.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/byte_scan.h"
#include "pointlist/point_fields.h"
#include "pointlist/sysop_name.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_byte_scan: %s differs from its plain version\n",
               what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const char* p = text.data();
  if (quill::FindLineEnd(p, p + size) != quill::FindLineEndPlain(p, p + size)) {
    Fail("FindLineEnd");
  }
  const int limit = static_cast<int>(size < 240 ? size / 16 * 16 : 240);
  char fast[240], plain[240];
  const int n = quill::CopyToLineEnd(p, limit, fast);
  if (n != quill::CopyToLineEndPlain(p, limit, plain) ||
      (n > 0 && std::memcmp(fast, plain, static_cast<size_t>(n)) != 0)) {
    Fail("CopyToLineEnd");
  }
  if (quill::LineEndWithin(p, limit) != quill::LineEndWithinPlain(p, limit)) {
    Fail("LineEndWithin");
  }
  // The two halves of the input, as long as the shorter one.
  const size_t half = size / 2;
  if (quill::SameBytes(p, p + half, half) !=
      quill::SameBytesPlain(p, p + half, half)) {
    Fail("SameBytes");
  }
  if (quill::SysopField(text) != quill::SysopFieldPlain(text)) {
    Fail("SysopField");
  }
  // A name of every length up to 34 bytes from the front.
  alignas(16) unsigned char fast_key[quill::kNameKeyBytes];
  alignas(16) unsigned char plain_key[quill::kNameKeyBytes];
  const size_t name_size = size == 0 ? 0 : data[0] % 35;
  const std::string_view name = text.substr(size == 0 ? 0 : 1, name_size);
  quill::UpperCaseNameKey(name, size - (size == 0 ? 0 : 1), fast_key);
  quill::UpperCaseNameKeyPlain(name, plain_key);
  if (std::memcmp(fast_key, plain_key, quill::kNameKeyBytes) != 0) {
    Fail("UpperCaseNameKey");
  }
  // The name's key against the key of the name without its first byte.
  quill::NameKey a, b;
  std::memcpy(a.bytes, plain_key, sizeof a.bytes);
  quill::UpperCaseNameKeyPlain(name.substr(name.empty() ? 0 : 1), b.bytes);
  if (quill::SameNameKey(a, b) != quill::SameNameKeyPlain(a, b)) {
    Fail("SameNameKey");
  }
  if (quill::CommaFieldNumber(text) != quill::CommaFieldNumberPlain(text)) {
    Fail("CommaFieldNumber");
  }
  if (quill::PointNumber(text) != quill::PointNumberPlain(text)) {
    Fail("PointNumber");
  }
  if (quill::CountsAsPoint(text) != quill::CountsAsPointPlain(text)) {
    Fail("CountsAsPoint");
  }
  return 0;
}
