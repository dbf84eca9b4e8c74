/*
 * Checks that a file in memory gives back what was written, across buffer flushes, and that one
 * TextFile can be used for a second such file.
 */
#include "platform/memory_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quill {
namespace {

TEST(MemoryFileTest, WhatIsWrittenIsReadBackFromTheStart) {
  // The pending error outlives a test; one left over would make ReadMemoryFileFromStart return
  // before it rewinds.
  SetPendingIoError(0);
  auto file = std::make_unique<TextFile>();
  CreateMemoryFile(*file, "OLD.PNT");
  ASSERT_EQ(file->state, FileState::kWriting);
  EXPECT_EQ(file->name.view(), "OLD.PNT");
  // More than one buffer's worth, so that bytes reach the system before
  // the end.
  const std::string line(200, 'p');
  const int count = 2 * kTextBufferSize / 200;
  for (int i = 0; i < count; ++i) {
    WriteText(*file, line);
    WriteLineEnd(*file);
  }
  WriteText(*file, "last");
  ReadMemoryFileFromStart(*file);
  ASSERT_EQ(file->state, FileState::kReading);
  Str255 read;
  for (int i = 0; i < count; ++i) {
    ASSERT_FALSE(AtEndOfFile(*file)) << i;
    ReadLine(*file, read);
    ASSERT_EQ(read.view(), line) << i;
  }
  // "last" was written without a line end, so the end of the file has to end the line.
  ReadLine(*file, read);
  EXPECT_EQ(read.view(), "last");
  EXPECT_TRUE(AtEndOfFile(*file));
  CloseTextFile(*file);
  EXPECT_EQ(PendingIoError(), 0);
}

TEST(MemoryFileTest, CreatingAgainStartsEmpty) {
  SetPendingIoError(0);
  auto file = std::make_unique<TextFile>();
  CreateMemoryFile(*file, "A");
  WriteText(*file, "first");
  ReadMemoryFileFromStart(*file);
  // The file is still open for reading here, so CreateMemoryFile closes it first and "first" goes
  // with it.
  CreateMemoryFile(*file, "B");
  ReadMemoryFileFromStart(*file);
  EXPECT_TRUE(AtEndOfFile(*file));
  CloseTextFile(*file);
  EXPECT_EQ(PendingIoError(), 0);
}

}  // namespace
}  // namespace quill
