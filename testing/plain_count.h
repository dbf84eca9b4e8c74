// Test support: the plain count of a list, each line as ReadLine gives it
// handed to a LineCounter, one line after another from where the list
// stands: the oracle of the counts that the passes reading the lists make.
#pragma once

#include <string_view>
#include <vector>

#include "count/count_pass.h"
#include "count/seen_names.h"
#include "platform/fixed_str.h"
#include "platform/text_file.h"
#include "testing/memory_files.h"

namespace quill {

// Counts the lines of `list` from where it stands to its end.
inline ListCounts CountPlainly(TextFile& list,
                               const std::vector<Str30>& not_points,
                               SeenNames& seen) {
  LineCounter counter;
  StartCounting(counter, not_points, seen);
  Str255 line;
  while (!AtEndOfFile(list)) {
    ReadLine(list, line);
    CountLine(counter, line.view());
  }
  return CountsOf(counter);
}

// Counts a list of `bytes`.
inline ListCounts CountBytesPlainly(std::string_view bytes,
                                    const std::vector<Str30>& not_points = {}) {
  MemoryFiles files;
  IoContext io(files);
  TextFile list(io);
  OpenForReadingBytes(list, bytes, "list");
  SeenNames seen;
  return CountPlainly(list, not_points, seen);
}

}  // namespace quill
