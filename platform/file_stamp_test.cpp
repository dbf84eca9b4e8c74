/*
 * Checks that a change made to a file after its stamp was taken is noticed, in memory and on disk.
 * A test opens a file, takes the stamp through the handle, changes the file by another way than
 * that handle, then asks ChangedSince. The order matters, as a stamp taken after the change would
 * match it. A FIFO covers the case without a stamp.
 */
#include "platform/file_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testing/memory_files.h"
#include "testing/scratch_dir.h"

namespace quill {
namespace {

TEST(FileStampTest, AFileInMemoryChangedBetweenReadsIsSeen) {
  MemoryFiles files;
  files.Put("old.pnt", "Item,2:5020/1\r\n");
  files.SetModified("old.pnt", 1000);
  struct Case {
    const char* what;
    std::string later;
    int64_t modified;
    bool changed;
  } cases[] = {
      {"cut to nothing", "", 1000, true},
      {"other bytes of the same size, written later", "Item,2:5020/2\r\n", 1001,
       true},
      {"grown, with the old stamp", "Item,2:5020/1\r\nItem,2:5020/2\r\n", 1000,
       true},
      {"the same bytes and stamp", "Item,2:5020/1\r\n", 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts back the first contents and time, since the case before may have left others.
    files.Put("old.pnt", "Item,2:5020/1\r\n");
    files.SetModified("old.pnt", 1000);
    int handle = -1;
    ASSERT_EQ(files.Open("old.pnt", OpenMode::kRead, handle), 0);
    const FileStamp before = TakeFileStamp(files, handle);
    ASSERT_TRUE(before.taken);
    // The change waits for the read after the first, so the first still gets the 15 old bytes and
    // the stamp still matches.
    files.ChangeAfterReads("old.pnt", 1, c.later, c.modified);
    char bytes[64];
    EXPECT_EQ(files.Read(handle, bytes, sizeof bytes), 15);
    EXPECT_FALSE(ChangedSince(files, handle, before));  // not yet
    files.Read(handle, bytes, sizeof bytes);
    EXPECT_EQ(ChangedSince(files, handle, before), c.changed);
    files.Close(handle);
  }
}

TEST(FileStampTest, ARealFileCutOrRewrittenWhileOpenIsSeen) {
  ScratchDir dir;
  const std::string path = dir.Write("old.pnt", "Item,2:5020/1\r\n");
  FileSystem& files = SystemFiles();
  int handle = -1;
  ASSERT_EQ(files.Open(path, OpenMode::kRead, handle), 0);
  FileStamp before = TakeFileStamp(files, handle);
  ASSERT_TRUE(before.taken);
  EXPECT_EQ(before.size, 15);
  EXPECT_FALSE(ChangedSince(files, handle, before));
  // The same size, a later time of last write.
  const struct timespec later[2] = {{0, UTIME_OMIT}, {before.modified + 7, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
  EXPECT_TRUE(ChangedSince(files, handle, before));
  // Taken afresh, for the old stamp already differs by its time and would hide whether the cut
  // from 15 bytes to 0 is noticed.
  before = TakeFileStamp(files, handle);
  // Emptied through another opening, as `: > old.pnt` does.
  ASSERT_EQ(::truncate(path.c_str(), 0), 0);
  EXPECT_TRUE(ChangedSince(files, handle, before));
  files.Close(handle);
}

TEST(FileStampTest, AFifoHasNoStamp) {
  ScratchDir dir;
  const std::string path = dir.File("fifo");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  int handle = -1;
  // No writer will come, so an opening that waits for one would hang the test.
  ASSERT_EQ(SystemFiles().Open(path, OpenMode::kReadNoWait, handle), 0);
  const FileStamp stamp = TakeFileStamp(SystemFiles(), handle);
  EXPECT_FALSE(stamp.taken);
  EXPECT_FALSE(ChangedSince(SystemFiles(), handle, stamp));
  SystemFiles().Close(handle);
  EXPECT_FALSE(TakeFileStamp(SystemFiles(), -1).taken);
}

}  // namespace
}  // namespace quill
