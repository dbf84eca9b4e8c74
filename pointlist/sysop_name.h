// The sysop name of a point line and its key, by which the count tells
// one name from another: the fifth field, cut to 30 bytes and upper-cased in
// its ASCII letters, laid out so that two keys compare in two sixteen-byte
// loads. Each quick read stands beside a plain twin that gives the same
// answer for every input; the fast paths are SSE2's where the byte scans'
// are (platform/byte_scan.h).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/byte_scan.h"
#include "platform/fixed_str.h"

namespace quill {

// The sysop name of a point line: its fifth comma-separated field, between
// its fourth and fifth comma, as it stands; empty unless a fifth comma closes
// it. The plain way: a walk over the commas.
std::string_view SysopFieldPlain(std::string_view line);

// SysopFieldPlain, with a mask of the commas among the first 64 bytes
// taken sixteen bytes at a time and without a branch per comma; a line
// shorter than sixteen bytes, or one whose fifth comma lies further, goes
// the plain way.
inline std::string_view SysopField(std::string_view line) {
#if defined(QUILL_SSE2_SCANS)
  const char* p = line.data();
  const size_t n = line.size();
  if (n < 16) return SysopFieldPlain(line);
  const size_t window = n < 64 ? n : 64;
  const __m128i commas = _mm_set1_epi8(',');
  auto comma_bits = [&](const char* at) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<uint64_t>(static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, commas))));
  };
  uint64_t mask = 0;
  size_t i = 0;
  for (; i + 16 <= window; i += 16) mask |= comma_bits(p + i) << i;
  // The short last piece, read as the window's last sixteen bytes, shifted.
  if (i < window) {
    mask |= comma_bits(p + window - 16) >> (i + 16 - window) << i;
  }
  mask &= mask - 1;
  mask &= mask - 1;
  mask &= mask - 1;
  const size_t start = static_cast<size_t>(std::countr_zero(mask)) + 1;
  mask &= mask - 1;
  // Fewer than five commas in the window: a longer line, or no field.
  if (mask == 0) return SysopFieldPlain(line);
  const size_t end = static_cast<size_t>(std::countr_zero(mask));
  return line.substr(start, end - start);
#else
  return SysopFieldPlain(line);
#endif
}

// Bytes of a name key: the name's first 30 bytes, zeros after them, the
// length in byte 30, and byte 31, zero in a key, where a set of keys
// keeps the generation of its slots. Two names are equal when their keys are,
// so a comparison is two sixteen-byte loads and a hash needs no loop.
inline constexpr int kNameKeyBytes = 32;
inline constexpr int kNameLengthByte = 30;
inline constexpr int kNameGenerationByte = 31;

// A name as a key.
struct alignas(kNameKeyBytes) NameKey {
  unsigned char bytes[kNameKeyBytes] = {};
};

// The key of `name`, taken by its first 30 bytes as they stand.
NameKey MakeNameKey(std::string_view name);

// True when all 32 bytes of the two keys are equal, the plain way.
bool SameNameKeyPlain(const NameKey& a, const NameKey& b);

// SameNameKeyPlain in two sixteen-byte compares.
inline bool SameNameKey(const NameKey& a, const NameKey& b) {
#if defined(QUILL_SSE2_SCANS)
  auto load = [](const NameKey& key, int at) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(key.bytes + at));
  };
  __m128i same = _mm_and_si128(_mm_cmpeq_epi8(load(a, 0), load(b, 0)),
                               _mm_cmpeq_epi8(load(a, 16), load(b, 16)));
  return _mm_movemask_epi8(same) == 0xFFFF;
#else
  return SameNameKeyPlain(a, b);
#endif
}

// Writes the key of `name`, upper-cased in its ASCII letters, into `key`
// (the bytes of a NameKey), the plain way: byte by byte.
void UpperCaseNameKeyPlain(std::string_view name, unsigned char* key);

// UpperCaseNameKeyPlain, in two sixteen-byte pieces when 30 bytes from the
// start of `name` may be read (`readable` says how many may).
inline void UpperCaseNameKey(std::string_view name, size_t readable,
                             unsigned char* key) {
#if defined(QUILL_SSE2_SCANS)
  static_assert(kNameLengthByte == 30 && kNameKeyBytes == 32);
  if (!name.empty() && readable >= 30) {
    const size_t n = name.size() < 30 ? name.size() : 30;
    auto upper = [](__m128i bytes) {
      // Signed compares: bytes from 128 up are negative and stay.
      __m128i small =
          _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)),
                        _mm_cmplt_epi8(bytes, _mm_set1_epi8('z' + 1)));
      return _mm_sub_epi8(bytes, _mm_and_si128(small, _mm_set1_epi8(32)));
    };
    const __m128i length = _mm_set1_epi8(static_cast<char>(n));
    const __m128i first =
        _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i second = _mm_add_epi8(first, _mm_set1_epi8(16));
    __m128i head =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data()));
    // Bytes 16 to 29 of the name, from a load at byte 14 that ends with the
    // 30th byte.
    __m128i tail = _mm_srli_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.data() + 14)), 2);
    head = _mm_and_si128(upper(head), _mm_cmplt_epi8(first, length));
    tail = _mm_and_si128(upper(tail), _mm_cmplt_epi8(second, length));
    tail = _mm_insert_epi16(tail, static_cast<int>(n), 7);
    _mm_store_si128(reinterpret_cast<__m128i*>(key), head);
    _mm_store_si128(reinterpret_cast<__m128i*>(key + 16), tail);
    return;
  }
#else
  (void)readable;
#endif
  UpperCaseNameKeyPlain(name, key);
}

// The key of a point line's sysop name: its SysopField, cut to 30 bytes and
// upper-cased in its ASCII letters.
NameKey SysopNameKey(const Str255& point_line);
// SysopNameKey of a line given as a view: no byte past its end is read.
NameKey SysopNameKey(std::string_view point_line);

}  // namespace quill
