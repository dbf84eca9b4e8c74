/*
 * Checks the refusal codes and the exact notes made from them, on a file system held in memory, so
 * that permissions and directory failures can be set at will. The OpenRefusal tests look at the
 * returned code and at the pending error left in the IoContext. The NoteRefusal tests hand in a
 * reason directly, without opening anything, and compare all that reached standard error, from the
 * "quill: " prefix to the newline.
 */
#include "driver/open_refusal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/text_file.h"
#include "testing/memory_files.h"

namespace quill {
namespace {

TEST(OpenRefusalTest, NeedsAnExistingFileThatMayBeWritten) {
  MemoryFiles files;
  IoContext io{files};
  files.Put("plain.txt", "x");
  files.Put("readonly.txt", "x");
  files.SetWritable("readonly.txt", false);
  files.MakeDirectory("dir");
  struct Case {
    const char* name;
    int32_t refusal;
  };
  // "PLAIN.TXT" was never put there under that spelling: its 0 shows that the probe matches names
  // ignoring case. The empty name shares ENOENT with a missing file.
  const Case cases[] = {
      {"plain.txt", 0}, {"PLAIN.TXT", 0},    {"readonly.txt", EACCES},
      {"dir", EISDIR},  {"missing", ENOENT}, {"", ENOENT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpenRefusal(io, c.name), c.refusal) << c.name;
    EXPECT_EQ(io.pending_error, 0) << c.name;
  }
}

TEST(OpenRefusalTest, AnswersAlikeWhateverErrorWasPendingAndClearsIt) {
  MemoryFiles files;
  IoContext io{files};
  files.Put("plain.txt", "x");
  io.pending_error = kErrorNotOpenForWriting;
  EXPECT_EQ(OpenRefusal(io, "plain.txt"), 0);
  EXPECT_EQ(io.pending_error, 0);
  // Set again because the call above cleared it; without this the refused name would start from 0
  // and show nothing about an error left pending.
  io.pending_error = kErrorNotOpenForWriting;
  EXPECT_EQ(OpenRefusal(io, "missing"), ENOENT);
  EXPECT_EQ(io.pending_error, 0);
}

// The note on standard error for `name` on `files`.
std::string NoteOf(MemoryFiles& files, const std::string& name, FileRole role,
                   int32_t reason) {
  // Emptied first, so that the result holds this call's note alone and not those of earlier cases
  // on the same `files`.
  files.standard_error.clear();
  NoteRefusal(files, name, role, reason);
  return files.standard_error;
}

TEST(NoteRefusalTest, SaysWhyInTheSystemsWordsOrQuillsOwn) {
  MemoryFiles files;
  const std::string locked = "lists/locked.pnt";
  files.Put(locked, "x");
  // The rows for this file all pass EACCES and differ only in role, so the role alone accounts for
  // their different texts. The other file stays writable, which makes the same EACCES come out as
  // "Permission denied".
  files.SetWritable(locked, false);
  const std::string plain = "lists/plain.pnt";
  files.Put(plain, "x");
  struct Case {
    std::string name;
    FileRole role;
    int32_t reason;
    std::string text;  // after "quill: NAME: "
  } cases[] = {
      {locked, FileRole::kList, EACCES,
       "not writable; quill opens its lists for reading and writing"},
      {locked, FileRole::kConfig, EACCES,
       "not writable; quill opens its configuration for reading and writing"},
      {locked, FileRole::kReport, EACCES,
       "not writable; quill writes its report into it"},
      {locked, FileRole::kStatistics, EACCES,
       "not writable; quill appends its statistics record to it"},
      // Refused although it may be written: the system's words.
      {plain, FileRole::kList, EACCES, "Permission denied"},
      {"lists/missing", FileRole::kList, ENOENT, "No such file or directory"},
      {"lists", FileRole::kList, EISDIR, "Is a directory"},
      {plain, FileRole::kReport, kRefusedInput,
       "an input of this run (the configuration or a list it names); quill "
       "never writes over it"},
      {plain, FileRole::kReport, kRefusedHistory,
       "a statistics file of this run; quill never writes its report over "
       "it"},
      {plain, FileRole::kList, kRefusedReport,
       "the report of an earlier OUTFILE line; quill never reads a report as "
       "a list"},
      {plain, FileRole::kList, kRefusedCut,
       "named on a line longer than 255 bytes; quill uses no cut file name"},
      {plain, FileRole::kStatistics, kRefusedReportFile,
       "the report of this run; quill never writes its statistics record "
       "into it"},
      {plain, FileRole::kStatistics, kRefusedDanglingLink,
       "a symbolic link to no file; quill makes a new statistics file only "
       "under a name that is no link"},
  };
  for (const Case& c : cases) {
    // The whole output is compared, so a second note, or a missing newline, fails the case as
    // well.
    EXPECT_EQ(NoteOf(files, c.name, c.role, c.reason),
              "quill: " + c.name + ": " + c.text + "\n")
        << c.name << " " << c.reason;
  }
}

TEST(NoteRefusalTest, ANameNotMatchedForAnUnreadableDirectorySaysSo) {
  MemoryFiles files;
  files.Put("lists/old.pnt", "x");
  files.Put("lists/net/new.pnt", "x");
  // Only "lists" fails to list. "lists/OLD.PNT" needs that listing to find "old.pnt", so EMFILE
  // supplies the reason; "lists/net/missing.pnt" spells both directories as they exist, meets no
  // failure and keeps the ENOENT text.
  files.FailListing("lists", EMFILE);
  struct Case {
    std::string name, text;
  } cases[] = {
      {"lists/OLD.PNT",
       "not found as written, and the directory \"lists\" could not be read "
       "to match it ignoring case: Too many open files"},
      // The first directory that fails is named, wherever it stands.
      {"lists/NET/new.pnt",
       "not found as written, and the directory \"lists\" could not be read "
       "to match it ignoring case: Too many open files"},
      // Written as it exists, nothing is listed.
      {"lists/net/missing.pnt", "No such file or directory"},
  };
  for (const Case& c : cases) {
    // The reason has to be ENOENT here: for other codes NoteRefusal does not look for an unlisted
    // directory.
    EXPECT_EQ(NoteOf(files, c.name, FileRole::kList, ENOENT),
              "quill: " + c.name + ": " + c.text + "\n");
  }
}

TEST(NoteRefusalTest, TheEmptyName) {
  MemoryFiles files;
  // ENOENT is passed, yet its system text does not appear, because the empty name is tested before
  // the reason. The note also has no name part: the text follows "quill: " directly.
  EXPECT_EQ(NoteOf(files, "", FileRole::kList, ENOENT),
            "quill: an empty file name names no file\n");
}

}  // namespace
}  // namespace quill
