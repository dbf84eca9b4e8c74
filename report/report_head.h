// The head of the change report: title and both pointlists with their
// last-write stamps.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dates.h"
#include "platform/fixed_str.h"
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

// How the head ended, and the stamps that could not be taken.
struct HeadResult {
  HeadEnd end = HeadEnd::kWritten;
  // The error code of the open of each list whose stamp could not be
  // taken, the old list first; 0 for a stamp taken or not tried.
  int32_t stamp_error[2] = {};
  // The date and time each list's line shows; empty where none is shown.
  Str30 dates[2];
};

// Writes the head; a stamp that cannot be taken leaves out its report line
// (for the new list the closing blank line too) and gives its error code;
// the caller shows it on the console.
HeadResult WriteReportHead(const HeadInput& input,
                           const NationalFormats& formats, TextFile& report);

}  // namespace quill
