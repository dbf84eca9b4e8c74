#include "report/statistics.h"

#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quill {
namespace {

// The net of the lines in front of the first Boss line.
constexpr std::string_view kStartNet = "9999";

bool IsNotPoint(const std::vector<NameKey>& not_points, const NameKey& name) {
  for (const NameKey& entry : not_points) {
    if (SameName(entry, name)) return true;
  }
  return false;
}

// The key of `field`, a piece of `line`: its first 30 bytes upper-cased.
NameKey UpperNameKey(const Str255& line, std::string_view field) {
  const size_t n =
      field.size() < kNameLengthByte ? field.size() : kNameLengthByte;
#if defined(__SSE2__)
  // Thirty bytes as two overlapping sixteen-byte pieces when the line holds
  // them, upper-cased and cut to the name's length in the registers.
  static_assert(kNameLengthByte == 30 && kNameKeyBytes == 32);
  if (!field.empty() && field.data() - line.bytes + 30 <= Str255::kCapacity) {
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
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(field.data()));
    // Bytes 14 to 29 of the field, moved down to 16 to 29.
    __m128i tail = _mm_srli_si128(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(field.data() + 14)),
        2);
    head = _mm_and_si128(upper(head), _mm_cmplt_epi8(first, length));
    tail = _mm_and_si128(upper(tail), _mm_cmplt_epi8(second, length));
    tail = _mm_insert_epi16(tail, static_cast<int>(n), 7);
    NameKey key;
    _mm_store_si128(reinterpret_cast<__m128i*>(key.bytes), head);
    _mm_store_si128(reinterpret_cast<__m128i*>(key.bytes + 16), tail);
    return key;
  }
#else
  (void)line;
#endif
  NameKey key = MakeNameKey(field);
  for (size_t i = 0; i < n; ++i) {
    key.bytes[i] = static_cast<unsigned char>(
        UpperCaseByte(static_cast<char>(key.bytes[i])));
  }
  return key;
}

}  // namespace

std::string_view NetText(std::string_view boss_line) {
  int colon = Find(":", boss_line);
  int slash = Find("/", boss_line);
  if (slash == 0) return {};
  if (colon == 0) return Piece(boss_line, 1, slash - 1);
  if (slash < colon) return {};
  return Piece(boss_line, colon + 1, slash - colon - 1);
}

namespace {

// The sysop field by a plain walk over the commas; for lines whose fifth
// comma is not among their first 64 bytes.
std::string_view SysopFieldSlowly(std::string_view point_line) {
  int commas = 0;
  size_t start = 0;
  for (size_t i = 0; i < point_line.size(); ++i) {
    if (point_line[i] != ',') continue;
    ++commas;
    if (commas == 4) {
      start = i + 1;
    } else if (commas == 5) {
      return point_line.substr(start, i - start);
    }
  }
  return {};
}

}  // namespace

std::string_view SysopField(std::string_view point_line) {
#if defined(__SSE2__)
  // A mask of the commas among the first 64 bytes, sixteen bytes at a time
  // and without a branch per comma; the short last piece is read as the
  // window's last sixteen bytes, shifted.
  const char* p = point_line.data();
  const size_t n = point_line.size();
  if (n < 16) return SysopFieldSlowly(point_line);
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
  if (i < window) {
    mask |= comma_bits(p + window - 16) >> (i + 16 - window) << i;
  }
  mask &= mask - 1;
  mask &= mask - 1;
  mask &= mask - 1;
  const size_t start = static_cast<size_t>(std::countr_zero(mask)) + 1;
  mask &= mask - 1;
  // Fewer than five commas in the window: a longer line, or no field.
  if (mask == 0) return SysopFieldSlowly(point_line);
  const size_t end = static_cast<size_t>(std::countr_zero(mask));
  return point_line.substr(start, end - start);
#else
  return SysopFieldSlowly(point_line);
#endif
}

NameKey SysopNameKey(const Str255& point_line) {
  return UpperNameKey(point_line, SysopField(point_line.view()));
}

namespace {

// How many lines are counted between two looks at a stop request.
constexpr uint32_t kLinesBetweenStopChecks = 256;

// How many lines are read ahead of the one counted.
constexpr int kReadAhead = 8;

// A line read ahead of its counting; for a point line, the key of
// its sysop name and the key's hash.
struct AheadLine {
  Str255 line;
  NameKey name;
  uint64_t hash = 0;
};

// Takes the sysop name of the point line in `ahead` and asks for its slot.
void TakeName(const SeenNames& seen, AheadLine& ahead) {
  ahead.name = SysopNameKey(ahead.line);
  ahead.hash = NameKeyHash(ahead.name);
  PrefetchSeenName(seen, ahead.hash);
}

// Reads the next line of `list` into `ahead` and, for a point line, takes its
// name.
void ReadAhead(TextFile& list, const SeenNames& seen, AheadLine& ahead) {
  ReadLine(list, ahead.line);
  if (ahead.line.first() == 'P') TakeName(seen, ahead);
}

// Counts one line whose name, for a point line, is taken.
void CountAheadLine(LineCounter& counter, const AheadLine& current) {
  const Str255& line = current.line;
  // Comments, empty lines and point lines not beginning with 'P' count
  // nothing.
  if (line.first() == 'B') {
    ++counter.counts.nodes;
    std::string_view net = NetText(line.view());
    if (net != counter.current_net.view()) {
      Assign(counter.current_net, net);
      ResetSeenNames(*counter.seen);
    }
  } else if (line.first() == 'P') {
    ++counter.counts.points;
    // A NOTPOINT name that enters the set changes no count: it is found
    // there afterwards and counts nothing either way. A name found in the
    // set passes the NOTPOINT names without a look.
    if (!FindOrAddKey(*counter.seen, current.name, current.hash) &&
        !IsNotPoint(counter.not_points, current.name)) {
      ++counter.counts.real_points;
    }
  }
}

}  // namespace

void StartCounting(LineCounter& counter, const std::vector<Str30>& not_points,
                   SeenNames& seen) {
  counter.counts = {};
  Assign(counter.current_net, kStartNet);
  counter.not_points.clear();
  for (const Str30& name : not_points) {
    counter.not_points.push_back(MakeNameKey(name.view()));
  }
  counter.seen = &seen;
  ResetSeenNames(seen);
}

void CountLine(void* counter, const Str255& line) {
  auto& lines = *static_cast<LineCounter*>(counter);
  AheadLine current;
  current.line = line;
  if (line.first() == 'P') TakeName(*lines.seen, current);
  CountAheadLine(lines, current);
}

ListCounts CountPointlist(TextFile& list, const std::vector<Str30>& not_points,
                          SeenNames& seen, std::stop_token stop) {
  LineCounter counter;
  StartCounting(counter, not_points, seen);
  // Each line is read a few lines before it is counted, so that the slot of
  // its sysop name is on its way into the cache while the lines before it
  // count. The reads and end tests come in the same order as without.
  AheadLine ahead[kReadAhead];
  int at = 0;       // the next line to count
  int pending = 0;  // lines read and not yet counted
  bool more = true;
  for (uint32_t lines = 1;; ++lines) {
    // A stop asked for is seen within a few hundred lines.
    if (lines % kLinesBetweenStopChecks == 0 && stop.stop_requested()) break;
    while (more && pending < kReadAhead) {
      more = !AtEndOfFile(list);
      if (more) ReadAhead(list, seen, ahead[(at + pending++) % kReadAhead]);
    }
    if (pending == 0) break;
    const AheadLine& current = ahead[at];
    at = (at + 1) % kReadAhead;
    --pending;
    CountAheadLine(counter, current);
  }
  return counter.counts;
}

}  // namespace quill
