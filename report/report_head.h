// The head of the change report: title and both pointlists with their
// last-write stamps.
#pragma once

#include <string_view>

#include "platform/dates.h"
#include "platform/text_file.h"

namespace quill {

// What the head shows of the two pointlists.
struct HeadInput {
  std::string_view old_path, new_path;  // as configured, for the stamps
  std::string_view old_name, new_name;  // without directory, for the lines
};

// kBadDate/kBadTime: a stamp is no valid date or time; the caller ends the
// run with the failure report, and nothing after the stamp was written.
enum class HeadEnd { kWritten, kBadDate, kBadTime };

// Writes the head; a stamp that cannot be taken gives the console line
// "Error <code> opening the file" in place of its report line, and for the
// new list the closing blank line goes too.
HeadEnd WriteReportHead(const HeadInput& input, const NationalFormats& formats,
                        TextFile& report, TextFile& console);

}  // namespace quill
