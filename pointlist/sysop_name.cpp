/*
 * Finds the sysop name in a point line and turns it into a fixed 32-byte key. Both SysopNameKey
 * forms take the field first, then work out how many bytes may be read from its start, which
 * decides whether the sixteen-byte loads can be used.
 */
#include "pointlist/sysop_name.h"

#include <cstring>

#include "platform/fixed_str.h"

namespace quill {
namespace {

// The key of `field`, a piece of a line of which `readable` bytes from the
// field's first may be read: its first 30 bytes upper-cased.
NameKey UpperNameKey(std::string_view field, size_t readable) {
  NameKey key;
  UpperCaseNameKey(field, readable, key.bytes);
  return key;
}

}  // namespace

std::string_view SysopFieldPlain(std::string_view line) {
  int commas = 0;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != ',') continue;
    ++commas;
    if (commas == 4) {
      start = i + 1;
    } else if (commas == 5) {
      // Only the fifth comma yields a field, so a name that runs to the line's end gives an empty
      // one.
      return line.substr(start, i - start);
    }
  }
  return {};
}

void UpperCaseNameKeyPlain(std::string_view name, unsigned char* key) {
  const size_t n =
      name.size() < kNameLengthByte ? name.size() : kNameLengthByte;
  // The bytes past the name must be zero, since keys are compared over all 32 bytes.
  std::memset(key, 0, kNameKeyBytes);
  for (size_t i = 0; i < n; ++i) {
    key[i] = static_cast<unsigned char>(UpperCaseByte(name[i]));
  }
  key[kNameLengthByte] = static_cast<unsigned char>(n);
}

bool SameNameKeyPlain(const NameKey& a, const NameKey& b) {
  for (int i = 0; i < kNameKeyBytes; ++i) {
    if (a.bytes[i] != b.bytes[i]) return false;
  }
  return true;
}

// Letters keep their case here, so a name must already be upper-cased to match a key from
// SysopNameKey.
NameKey MakeNameKey(std::string_view name) {
  NameKey key;
  size_t n = name.size() < kNameLengthByte ? name.size() : kNameLengthByte;
  if (n) std::memcpy(key.bytes, name.data(), n);
  key.bytes[kNameLengthByte] = static_cast<unsigned char>(n);
  return key;
}

NameKey SysopNameKey(const Str255& point_line) {
  const std::string_view field = SysopField(point_line.view());
  // The limit is the end of the string's storage, not of its text, so a short name near the text's
  // end can still be read thirty bytes at once.
  const char* end = point_line.bytes + Str255::kCapacity;
  return UpperNameKey(
      field, field.empty() ? 0 : static_cast<size_t>(end - field.data()));
}

NameKey SysopNameKey(std::string_view point_line) {
  const std::string_view field = SysopField(point_line);
  const char* end = point_line.data() + point_line.size();
  // An empty field may be a default view with no pointer into the line, so no distance is taken
  // from it.
  return UpperNameKey(
      field, field.empty() ? 0 : static_cast<size_t>(end - field.data()));
}

}  // namespace quill
