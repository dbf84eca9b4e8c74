/*
 * Checks the exact bytes of notes written to files in memory. Written takes the one-call
 * WriteNote; the second test builds its note piece by piece, BeginNote first and WriteNote last.
 */
#include "platform/diagnostics.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/memory_files.h"

namespace quill {
namespace {

std::string Written(std::string_view name, int32_t line,
                    std::string_view text) {
  MemoryFiles files;
  WriteNote(files, name, line, text);
  // A note must not reach standard output, where it would mix with the run's results.
  EXPECT_EQ(files.standard_output, "");
  return files.standard_error;
}

TEST(DiagnosticsTest, NameLineAndText) {
  EXPECT_EQ(Written("OLD.PNT", 12, "line cut to 255 bytes"),
            "quill: OLD.PNT:12: line cut to 255 bytes\n");
  EXPECT_EQ(Written("OLD.PNT", 0, "No such file or directory"),
            "quill: OLD.PNT: No such file or directory\n");
  EXPECT_EQ(Written("", 0, "a note on no file"), "quill: a note on no file\n");
}

TEST(DiagnosticsTest, PiecesAndNumbersJoin) {
  Note note;
  BeginNote(note, "NEW.PNT", 2147483647);
  AddText(note, "entry ");
  AddText(note, std::string_view());  // an empty piece, such as no address
  // The lowest int32_t, written as a difference because 2147483648 does not fit an int.
  AddNumber(note, -2147483647 - 1);
  AddText(note, " listed twice");
  MemoryFiles files;
  WriteNote(files, note);
  EXPECT_EQ(files.standard_error,
            "quill: NEW.PNT:2147483647: entry -2147483648 listed twice\n");
}

TEST(DiagnosticsTest, AnOverlongNoteIsCutButKeepsItsLineEnd) {
  std::string text(5000, 'x');
  std::string got = Written("N", 1, text);
  // The prefix takes 12 bytes, so 1011 of the 5000 x's fit before the LF, byte 1024.
  ASSERT_EQ(got.size(), static_cast<size_t>(Note::kRoom));
  EXPECT_EQ(got.substr(0, 11), "quill: N:1:");
  EXPECT_EQ(got.back(), '\n');
}

}  // namespace
}  // namespace quill
