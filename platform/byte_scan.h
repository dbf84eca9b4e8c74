// The byte scans that the per-line work spends its time in, each as a fast
// path beside a plain reference version that gives the same answer for
// every input; the tests hold the two together at their edges. The fast
// paths use SSE2 where the compiler offers it, unless QUILL_PLAIN_SCANS is
// defined; then each is its plain version.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__) && !defined(QUILL_PLAIN_SCANS)
#define QUILL_SSE2_SCANS 1
#include <emmintrin.h>
#endif

namespace quill {

// The first CR or LF in [p, stop), or `stop`, the plain way.
const char* FindLineEndPlain(const char* p, const char* stop);

// FindLineEndPlain, sixteen bytes at a time.
inline const char* FindLineEnd(const char* p, const char* stop) {
#if defined(QUILL_SSE2_SCANS)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; stop - p >= 16; p += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    if (mask != 0) return p + std::countr_zero(mask);
  }
#endif
  return FindLineEndPlain(p, stop);
}

// The place of the first CR or LF among the `limit` bytes at `p`, all of
// which may be read, or -1 when there is none; the bytes in front of it are
// copied to `out`, which takes `limit` bytes. The plain way: a scan, then
// one copy.
int CopyToLineEndPlain(const char* p, int limit, char* out);

// CopyToLineEndPlain, sixteen bytes at a time, each piece copied while it
// is looked through (so more than the line may be copied); `limit` is a
// multiple of sixteen.
inline int CopyToLineEnd(const char* p, int limit, char* out) {
#if defined(QUILL_SSE2_SCANS)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (int k = 0; k < limit; k += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), bytes);
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    if (mask != 0) return k + std::countr_zero(mask);
  }
  return -1;
#else
  return CopyToLineEndPlain(p, limit, out);
#endif
}

// The place of the first CR or LF among the `limit` bytes at `p`, all of
// which may be read, or -1 when there is none, the plain way.
int LineEndWithinPlain(const char* p, int limit);

// LineEndWithinPlain, sixteen bytes at a time; `limit` is a multiple of
// sixteen.
inline int LineEndWithin(const char* p, int limit) {
#if defined(QUILL_SSE2_SCANS)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (int k = 0; k < limit; k += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    auto mask = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    if (mask != 0) return k + std::countr_zero(mask);
  }
  return -1;
#else
  return LineEndWithinPlain(p, limit);
#endif
}

// Whether the `n` bytes at `a` and at `b` are equal, the plain way.
bool SameBytesPlain(const char* a, const char* b, size_t n);

// SameBytesPlain, sixteen bytes at a time for sixteen bytes or more, the
// last piece read as the last sixteen bytes, so that no byte past `n` is
// read.
inline bool SameBytes(const char* a, const char* b, size_t n) {
#if defined(QUILL_SSE2_SCANS)
  if (n >= 16) {
    auto same = [&](size_t at) {
      return _mm_cmpeq_epi8(
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at)),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at)));
    };
    __m128i all = same(n - 16);
    for (size_t at = 0; at + 16 < n; at += 16) {
      all = _mm_and_si128(all, same(at));
    }
    return _mm_movemask_epi8(all) == 0xFFFF;
  }
#endif
  return SameBytesPlain(a, b, n);
}

}  // namespace quill
