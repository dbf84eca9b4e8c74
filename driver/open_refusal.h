// Why a file of the run could not be opened, said on standard error next to
// the console's " Error! Unable to open " line: in the system's words, or in
// quill's own when one of its rules refused the file.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_system.h"
#include "platform/text_file.h"

namespace quill {

// What the run wanted the file for; it shapes the "not writable" note.
enum class FileRole : uint8_t {
  kConfig,
  kList,
  kReport,
  kStatistics,
  kChangeLog
};

// Refusals of quill's own; the system's are errno values, above 0.
inline constexpr int32_t kRefusedInput = -1;    // an input named as an output
inline constexpr int32_t kRefusedHistory = -2;  // a statistics file as report
inline constexpr int32_t kRefusedReport = -3;   // a report named as a list
inline constexpr int32_t kRefusedCut = -4;      // a name cut to 255 bytes
// The report of this run named as the statistics file.
inline constexpr int32_t kRefusedReportFile = -5;
// A statistics file still to be made, named by a symbolic link to no file.
inline constexpr int32_t kRefusedDanglingLink = -6;
// A statistics file, or the report, of this run named as the change log.
inline constexpr int32_t kRefusedHistoryAsLog = -7;
inline constexpr int32_t kRefusedReportAsLog = -8;

// Why `name` cannot be opened for reading and writing (a directory, a file
// without write permission): the error code, ENOENT for the empty name, or
// 0 when it can. Clears the pending error of `io` afterwards, whatever it
// was.
int32_t OpenRefusal(IoContext& io, std::string_view name);

// Writes "quill: NAME: reason" for `name`, refused for `reason` (an errno
// value or one of quill's own); an existing file that may not be written
// is said to be not writable, with what quill wanted it for.
void NoteRefusal(FileSystem& files, std::string_view name, FileRole role,
                 int32_t reason);

}  // namespace quill
