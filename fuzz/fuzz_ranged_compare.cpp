// The comparison in ranges against the single pass, over any two lists: the
// same report bytes, notes, counts and problem counts, with ranges of any
// size, on one to four threads, and with a failing read or write.
//
// The input: a byte for the range size, a byte for the threads and the
// fault, a byte for where the fault starts, then the old list, a zero byte,
// and the new list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "testing/ranged_pair.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const std::string_view lists(reinterpret_cast<const char*>(data) + 3,
                               size - 3);
  const size_t zero = lists.find('\0');
  if (zero == std::string_view::npos) return 0;
  const std::string_view old_bytes = lists.substr(0, zero);
  const std::string_view new_bytes = lists.substr(zero + 1);
  const quill::RangeOptions options{.threads = 1 + (data[1] & 3),
                                    .range_bytes = 16 + int64_t{data[0]} * 4};
  quill::PairFault fault;
  const int64_t after = int64_t{data[2]} * 16;
  switch ((data[1] >> 2) & 3) {
    case 1:
      fault.report_writes_after = after;
      break;
    case 2:
      fault.old_reads_after = after;
      break;
    case 3:
      fault.new_reads_after = after;
      break;
    default:
      break;
  }
  const quill::PairOutcome single =
      quill::CompareSingly(old_bytes, new_bytes, fault);
  const quill::PairOutcome ranged =
      quill::CompareRanged(old_bytes, new_bytes, options, fault);
  const std::string difference = quill::PairDifference(single, ranged);
  if (!difference.empty()) {
    fprintf(stderr, "ranges of %lld bytes on %d threads: %s",
            static_cast<long long>(options.range_bytes), options.threads,
            difference.c_str());
    abort();
  }
  return 0;
}
