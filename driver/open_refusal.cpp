/*
 * Finds out whether a file can be opened for reading and writing, and turns a refusal into one
 * note on standard error. The reason travels as a single number whose sign picks the wording:
 * below 0 it is one of quill's own rules, above 0 an errno value. OpenRefusal works out a code and
 * writes nothing; NoteRefusal takes a code, and asks further only for EACCES and ENOENT, where the
 * bare system text would say too little.
 */
#include "driver/open_refusal.h"

#include <cerrno>
#include <cstring>

#include "platform/diagnostics.h"
#include "platform/file_names.h"

namespace quill {
namespace {

std::string_view NotWritable(FileRole role) {
  switch (role) {
    case FileRole::kConfig:
      return "not writable; quill opens its configuration for reading and "
             "writing";
    case FileRole::kList:
      return "not writable; quill opens its lists for reading and writing";
    case FileRole::kReport:
      return "not writable; quill writes its report into it";
    case FileRole::kStatistics:
      return "not writable; quill appends its statistics record to it";
    case FileRole::kChangeLog:
      return "not writable; quill writes its change log into it";
  }
  // Reached only by a value without a case above; the note then leaves out what quill wanted the
  // file for.
  return "not writable";
}

std::string_view OwnReason(int32_t reason) {
  switch (reason) {
    case kRefusedInput:
      return "an input of this run (the configuration or a list it names); "
             "quill never writes over it";
    case kRefusedHistory:
      return "a statistics file of this run; quill never writes its report "
             "over it";
    case kRefusedReport:
      return "the report of an earlier OUTFILE line; quill never reads a "
             "report as a list";
    case kRefusedCut:
      return "named on a line longer than 255 bytes; quill uses no cut file "
             "name";
    case kRefusedDanglingLink:
      return "a symbolic link to no file; quill makes a new statistics file "
             "only under a name that is no link";
    case kRefusedReportFile:
      return "the report of this run; quill never writes its statistics "
             "record into it";
    case kRefusedHistoryAsLog:
      return "a statistics file of this run; quill never writes its change "
             "log over it";
    case kRefusedReportAsLog:
      return "the report of this run; quill never writes its change log "
             "over it";
  }
  return "refused";
}

// Says, for a name not found, that a directory on its way could not be
// listed to match it ignoring case, and why; false when none failed.
bool NoteUnlistedDirectory(FileSystem& files, std::string_view name) {
  UnlistedDirectory unlisted;
  // Called for what it leaves in `unlisted`; the path it returns is not used.
  ResolvePath(files, name, &unlisted);
  if (unlisted.code == 0) return false;
  Note note;
  BeginNote(note, name, 0);
  AddText(note, "not found as written, and the directory \"");
  AddText(note, unlisted.dir.empty() ? "." : unlisted.dir);
  AddText(note, "\" could not be read to match it ignoring case: ");
  AddText(note, std::strerror(unlisted.code));
  WriteNote(files, note);
  return true;
}

}  // namespace

int32_t OpenRefusal(IoContext& io, std::string_view name) {
  int32_t refusal = name.empty() ? ENOENT : ProbeReadWrite(*io.files, name);
  io.pending_error = 0;
  return refusal;
}

void NoteRefusal(FileSystem& files, std::string_view name, FileRole role,
                 int32_t reason) {
  // The empty name is settled first, whatever the reason, as it gives the note no name to show.
  // The ENOENT test further down writes its own note when it returns true.
  if (name.empty()) {
    WriteNote(files, "", 0, "an empty file name names no file");
  } else if (reason < 0) {
    WriteNote(files, NoteNameOf(files, name), 0, OwnReason(reason));
  } else if (reason == EACCES && IsUnwritable(files, name)) {
    // EACCES alone does not prove that the file is read-only, hence the second test; a file that
    // may be written gets the system's words below.
    WriteNote(files, NoteNameOf(files, name), 0, NotWritable(role));
  } else if (reason == ENOENT && NoteUnlistedDirectory(files, name)) {
    // Said, with the directory's reason in place of the name's.
  } else {
    // A reason of 0 is worded as EIO, since strerror(0) would describe no error.
    WriteNote(files, NoteNameOf(files, name), 0,
              std::strerror(reason != 0 ? reason : EIO));
  }
}

}  // namespace quill
