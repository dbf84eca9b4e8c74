// Length-prefixed byte strings of fixed capacity, and the text rules quill
// applies to them: a stored text keeps its first N bytes, positions count
// from 1, comparisons are byte-wise and unsigned.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace quill {

// A byte string of at most N bytes (N <= 255) that lives inline, no heap.
template <int N>
struct FixedStr {
  static_assert(N > 0 && N <= 255);
  static constexpr int kCapacity = N;

  uint8_t len = 0;
  char bytes[N];

  std::string_view view() const { return {bytes, len}; }
  int size() const { return len; }
  bool empty() const { return len == 0; }
  // The first byte as an unsigned value, or -1 for the empty text.
  int first() const { return len ? static_cast<unsigned char>(bytes[0]) : -1; }
};

using Str255 = FixedStr<255>;
using Str30 = FixedStr<30>;

// Stores `text`, keeping its first N bytes.
template <int N>
void Assign(FixedStr<N>& dst, std::string_view text) {
  size_t n = text.size() < static_cast<size_t>(N) ? text.size() : N;
  if (n) std::memmove(dst.bytes, text.data(), n);
  dst.len = static_cast<uint8_t>(n);
}

// A FixedStr holding `text` cut to N bytes.
template <int N = 255>
FixedStr<N> MakeStr(std::string_view text) {
  FixedStr<N> s;
  Assign(s, text);
  return s;
}

// Appends `text`; the result is cut to N bytes.
template <int N>
void Append(FixedStr<N>& dst, std::string_view text) {
  size_t room = static_cast<size_t>(N) - dst.len;
  size_t n = text.size() < room ? text.size() : room;
  if (n) std::memmove(dst.bytes + dst.len, text.data(), n);
  dst.len = static_cast<uint8_t>(dst.len + n);
}

// The piece of at most `n` bytes from position `p` (from 1); p below 1
// counts as 1, p beyond the end or n below 1 give the empty text.
std::string_view Piece(std::string_view text, int p, int n);

// The text from position `p` (from 1) to the end, with the rules of Piece.
std::string_view PieceFrom(std::string_view text, int p);

// Position (from 1) of the first occurrence of `needle` in `text`; 0 when it
// does not occur, is empty or is longer than `text`.
int Find(std::string_view needle, std::string_view text);

// Removes `n` bytes from position `p` (from 1), at most to the end; nothing
// happens when p or n is below 1 or p lies beyond the last byte.
template <int N>
void Delete(FixedStr<N>& s, int p, int n) {
  if (p < 1 || n < 1 || p > s.len) return;
  int start = p - 1;
  int count = n < s.len - start ? n : s.len - start;
  std::memmove(s.bytes + start, s.bytes + start + count, s.len - start - count);
  s.len = static_cast<uint8_t>(s.len - count);
}

// Byte-wise unsigned comparison; a prefix is the smaller. <0, 0 or >0.
int Compare(std::string_view a, std::string_view b);

// Turns the bytes 'a'..'z' into 'A'..'Z'; every other byte stays.
inline char UpperCaseByte(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// True when `a` and `b` are equal with the case of their ASCII letters
// ignored; every other byte must match as it is.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// UpperCaseAscii applied to every byte of `s`, in place.
template <int N>
void UpperCaseAscii(FixedStr<N>& s) {
  for (int i = 0; i < s.len; ++i) s.bytes[i] = UpperCaseByte(s.bytes[i]);
}

// Removes every space (byte 32) of `s`, wherever it stands, in place.
template <int N>
void RemoveSpaces(FixedStr<N>& s) {
  int out = 0;
  for (int i = 0; i < s.len; ++i) {
    if (s.bytes[i] != ' ') s.bytes[out++] = s.bytes[i];
  }
  s.len = static_cast<uint8_t>(out);
}

}  // namespace quill
