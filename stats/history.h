// A statistics file as a whole: its bytes cut into lines, each line read into
// a record or, when it is none, into a warning that names the line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "report/stat_record.h"

namespace quill {

// A line of a statistics file that was skipped, or a note about the file.
struct StatWarning {
  int line_number = 0;  // counted from 1, as `sed -n Np` counts
  std::string text;     // "skipped: " and the reason, or the note
};

// The records of a statistics file, oldest first, and what was skipped.
struct StatHistory {
  std::vector<StatRecord> records;
  std::vector<StatWarning> warnings;
};

// Reads all bytes of `path` ("-" is standard input) on `files` into
// `bytes`; false with the system's reason in `error` when the file cannot be
// read. The file is found as quill finds it: '\' separates directories too,
// and a name that does not exist as written matches its components ignoring
// ASCII case.
bool LoadFileBytes(FileSystem& files, const std::string& path,
                   std::string& bytes, std::string& error);

// Reads the records of a statistics file's bytes. A line ends at LF, a CR
// in front of the LF belongs to the line end, and the last line may lack
// one; byte 26 ends the file wherever it stands.
StatHistory ParseStatHistory(std::string_view bytes);

// Checks one line without its line end: true with `record` filled when it
// is a record, else false with the reason in `reason`.
bool ReadStatLine(std::string_view line, StatRecord& record,
                  std::string& reason);

}  // namespace quill
