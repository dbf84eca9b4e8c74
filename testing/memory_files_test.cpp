/*
 * Checks the in-memory file system in two ways. Transcript drives one fixed series of calls
 * through the FileSystem interface, once on a real scratch directory and once in memory, and the
 * two texts must be equal. The other tests set up what a real disk gives only with difficulty,
 * such as failing reads, a full disk or a held lock, and check exact results. Calls answer 0 or a
 * positive errno value, while reads and writes answer a byte count or a negative errno. Each test
 * builds its own MemoryFiles, so no state passes between them.
 */
#include "testing/memory_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testing/scratch_dir.h"

namespace quill {
namespace {

// Runs the same calls on a file system under `root` ("" or a directory
// ending in '/') and writes down every answer, so that the system's file
// system and the one in memory can be held side by side.
std::string Transcript(FileSystem& files, const std::string& root) {
  std::string out;
  // Each answer becomes a line "what=number", so a mismatch shows which call differed. Handle
  // numbers and file ids are never noted, as they may rightly differ between the two systems.
  auto note = [&out](const std::string& what, int64_t answer) {
    out += what + "=" + std::to_string(answer) + "\n";
  };
  // Reads from the handle's present position. The three-byte block makes even short files take
  // several reads, so the advance of the position is tested too. An error ends the loop just as
  // the end of the file does.
  auto read_all = [&](int handle) {
    std::string bytes;
    char block[3];
    for (int64_t n; (n = files.Read(handle, block, sizeof block)) > 0;) {
      bytes.append(block, static_cast<size_t>(n));
    }
    return bytes;
  };
  int h = -1, copy = -1;
  FileStatus st;

  note("open missing", files.Open(root + "missing", OpenMode::kRead, h));
  note("open the empty name", files.Open("", OpenMode::kRead, h));
  note("stat the empty name", files.StatPath("", st));
  note("create in missing dir",
       files.Open(root + "nodir/x", OpenMode::kWrite, h));
  note("stat missing", files.StatPath(root + "missing", st));

  note("create", files.Open(root + "a.txt", OpenMode::kWrite, h));
  note("write", files.Write(h, "hello world", 11));
  // Only whether it fails is noted, not which error. The read asks for zero bytes, so the null
  // buffer is never filled.
  note("read a write-only file", files.Read(h, nullptr, 0) < 0 ? 1 : 0);
  note("close", files.Close(h));
  note("stat", files.StatPath(root + "a.txt", st));
  note("kind", static_cast<int>(st.kind));
  note("size", st.size);

  note("open", files.Open(root + "a.txt", OpenMode::kRead, h));
  char five[5];
  note("read 5", files.Read(h, five, 5));
  // ReadAt must leave the handle's position alone. The plain read took "hello" and left the
  // position at 5, this one gives "world" from offset 6, and read_all then goes on from 5 with "
  // world".
  note("read at 6", files.ReadAt(h, five, 5, 6));
  out += std::string(five, 5) + "\n";
  out += read_all(h) + "|\n";
  note("read at the end", files.Read(h, five, 5));
  note("read past the end", files.ReadAt(h, five, 5, 100));
  note("write a read-only handle", files.Write(h, "x", 1) < 0 ? 1 : 0);
  note("duplicate", files.Duplicate(h, copy));
  // The copy has to go on working once the handle it was made from is closed.
  note("close the first", files.Close(h));
  note("read the copy at 0", files.ReadAt(copy, five, 5, 0));
  note("stat the copy", files.StatHandle(copy, st));
  note("its size", st.size);
  note("close the copy", files.Close(copy));

  note("append", files.Open(root + "a.txt", OpenMode::kAppend, h));
  note("append write", files.Write(h, "!", 1));
  note("read an appending file at 0", files.ReadAt(h, five, 5, 0));
  // Cuts "hello world!" to "hello". The next append must land at the new end, giving "hello?", and
  // not at the old offset 12, which would leave a gap.
  note("truncate", files.Truncate(h, 5));
  note("append after the cut", files.Write(h, "?", 1));
  note("close", files.Close(h));
  files.Open(root + "a.txt", OpenMode::kRead, h);
  out += read_all(h) + "|\n";
  files.Close(h);

  note("append creates", files.Open(root + "b.txt", OpenMode::kAppend, h));
  files.Write(h, "b", 1);
  files.Close(h);
  // Opening with kWrite does not empty the file: one byte written at the start turns "hello?" into
  // "Aello?", and the size stays 6.
  note("write keeps", files.Open(root + "a.txt", OpenMode::kWrite, h));
  note("write over the start", files.Write(h, "A", 1));
  files.Close(h);
  files.StatPath(root + "a.txt", st);
  note("size after write", st.size);
  note("names", st.links);
  note("create new over a file",
       files.Open(root + "a.txt", OpenMode::kCreateNew, h));
  note("create new", files.Open(root + "c.txt", OpenMode::kCreateNew, h));
  note("create new write", files.Write(h, "cc", 2));
  // The handle is still open here, so the file lives on without a name: a lookup by path fails,
  // while StatHandle still finds its 2 bytes and a link count of 0.
  note("unlink", files.Unlink(root + "c.txt"));
  note("unlink again", files.Unlink(root + "c.txt"));
  note("stat the unlinked", files.StatPath(root + "c.txt", st));
  note("stat its handle", files.StatHandle(h, st));
  note("its size", st.size);
  note("its names", st.links);
  files.Close(h);

  note("read-write", files.Open(root + "b.txt", OpenMode::kReadWrite, h));
  files.Close(h);
  std::vector<std::string> names;
  note("list", files.ListDirectory(root, names));
  // A real directory lists its names in no fixed order, so they are sorted before they go into the
  // transcript.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) out += name + " ";
  out += "\n";
  note("list a file", files.ListDirectory(root + "a.txt", names) != 0);
  note("access", files.Access(root + "b.txt", true, true));
  note("access missing", files.Access(root + "missing", true, false));
  return out;
}

TEST(MemoryFilesTest, AnswersAsTheSystemsFileSystemDoes) {
  ScratchDir dir;
  MemoryFiles memory;
  // The scratch directory already exists on disk, so its counterpart must be made first, or every
  // creation under "work/" would fail.
  memory.MakeDirectory("work");
  const std::string on_disk = Transcript(SystemFiles(), dir.path + "/");
  EXPECT_EQ(Transcript(memory, "work/"), on_disk);
  // Equal transcripts could also come from two runs that failed alike. This shows that the disk
  // run gave the expected error for a missing file.
  EXPECT_NE(on_disk.find("open missing=" + std::to_string(ENOENT)),
            std::string::npos);
  EXPECT_EQ(memory.OpenHandles(), 0);
}

TEST(MemoryFilesTest, ADirectoryIsRefusedAsAFile) {
  MemoryFiles memory;
  // Put brings the parent "dir" into being, so no MakeDirectory is needed. The spellings "./dir/"
  // and "./dir//list.pnt" must lead to the same entries as the plain paths.
  memory.Put("dir/list.pnt", "x");
  int h = -1;
  for (OpenMode mode : {OpenMode::kRead, OpenMode::kWrite, OpenMode::kAppend,
                        OpenMode::kReadWrite}) {
    EXPECT_EQ(memory.Open("dir", mode, h), EISDIR);
    EXPECT_EQ(memory.Open("./dir/", mode, h), EISDIR);
  }
  FileStatus st;
  ASSERT_EQ(memory.StatPath("dir", st), 0);
  EXPECT_EQ(st.kind, FileKind::kDirectory);
  ASSERT_EQ(memory.StatPath("./dir//list.pnt", st), 0);
  EXPECT_EQ(st.kind, FileKind::kRegular);
}

TEST(MemoryFilesTest, AFileWithoutWritePermissionIsOnlyRead) {
  MemoryFiles memory;
  memory.Put("list.pnt", "bytes");
  memory.SetWritable("list.pnt", false);
  int h = -1;
  EXPECT_EQ(memory.Open("list.pnt", OpenMode::kWrite, h), EACCES);
  EXPECT_EQ(memory.Open("list.pnt", OpenMode::kAppend, h), EACCES);
  EXPECT_EQ(memory.Open("list.pnt", OpenMode::kReadWrite, h), EACCES);
  EXPECT_EQ(memory.Access("list.pnt", false, true), EACCES);
  // The refused opens must have left the bytes as they were.
  EXPECT_EQ(memory.Get("list.pnt"), "bytes");
  ASSERT_EQ(memory.Open("list.pnt", OpenMode::kRead, h), 0);
  EXPECT_EQ(memory.Close(h), 0);
}

TEST(MemoryFilesTest, LinkedNamesAreOneFile) {
  MemoryFiles memory;
  memory.Put("a/list.pnt", "old");
  memory.Link("a/list.pnt", "b/LIST.PNT");
  FileStatus a, b;
  ASSERT_EQ(memory.StatPath("a/list.pnt", a), 0);
  ASSERT_EQ(memory.StatPath("b/LIST.PNT", b), 0);
  EXPECT_TRUE(SameFile(a.id, b.id));
  // Put on an existing name keeps the file's identity, so the new bytes show under the other name
  // too. Below, c.pnt holds equal bytes and still is another file: identity does not come from
  // contents.
  memory.Put("b/LIST.PNT", "new");
  EXPECT_EQ(memory.Get("a/list.pnt"), "new");
  memory.Put("c.pnt", "new");
  FileStatus c;
  ASSERT_EQ(memory.StatPath("c.pnt", c), 0);
  EXPECT_FALSE(SameFile(a.id, c.id));
}

TEST(MemoryFilesTest, ARemovedNameLeavesItsOpenHandlesReading) {
  MemoryFiles memory;
  memory.Put("list.pnt", "old");
  FileStatus before, after;
  ASSERT_EQ(memory.StatPath("list.pnt", before), 0);
  int h = -1;
  ASSERT_EQ(memory.Open("list.pnt", OpenMode::kRead, h), 0);
  memory.Remove("list.pnt");
  EXPECT_FALSE(memory.Exists("list.pnt"));
  // The open handle keeps the old file alive, so this Put makes a second file with its own id, and
  // the handle goes on giving "old".
  memory.Put("list.pnt", "new");
  ASSERT_EQ(memory.StatPath("list.pnt", after), 0);
  EXPECT_FALSE(SameFile(before.id, after.id));
  char block[8];
  EXPECT_EQ(memory.Read(h, block, sizeof block), 3);
  EXPECT_EQ(std::string(block, 3), "old");
  memory.Close(h);
}

TEST(MemoryFilesTest, AReadFailsPastTheGoodBytes) {
  MemoryFiles memory;
  memory.Put("list.pnt", "0123456789");
  // The mark is an offset in the file, not a count of bytes read. The first read asks for 8 and
  // gets the 4 before the mark, and the next starts at 4 and fails. ReadAt at offset 1 still
  // succeeds after that, since bytes 1 and 2 lie before the mark.
  memory.FailReadsAfter("list.pnt", 4, EIO);
  int h = -1;
  ASSERT_EQ(memory.Open("list.pnt", OpenMode::kRead, h), 0);
  char block[8];
  EXPECT_EQ(memory.Read(h, block, sizeof block), 4);
  EXPECT_EQ(memory.Read(h, block, sizeof block), -EIO);
  EXPECT_EQ(memory.ReadAt(h, block, 2, 1), 2);
  EXPECT_EQ(memory.ReadAt(h, block, 2, 5), -EIO);
  memory.Close(h);
}

TEST(MemoryFilesTest, AFullDiskCutsAWriteShortThenRefusesTheNext) {
  MemoryFiles memory;
  memory.Put("old.pnt", "12345");
  // The limit covers all files together: old.pnt takes 5 of the 8 bytes, so 3 of the 6 written
  // fit. Truncating to 1 later frees 2 bytes, just enough for "xy".
  memory.SetCapacity(8);
  int h = -1;
  ASSERT_EQ(memory.Open("stat.dat", OpenMode::kAppend, h), 0);
  EXPECT_EQ(memory.Write(h, "abcdef", 6), 3);
  EXPECT_EQ(memory.Write(h, "def", 3), -ENOSPC);
  EXPECT_EQ(memory.Get("stat.dat"), "abc");
  // Giving bytes back makes room again; writing over old bytes needs none.
  EXPECT_EQ(memory.Truncate(h, 1), 0);
  EXPECT_EQ(memory.Write(h, "xy", 2), 2);
  memory.Close(h);
  EXPECT_EQ(memory.Get("stat.dat"), "axy");
}

TEST(MemoryFilesTest, AWriteFailsPastTheGoodBytesOfItsFileOnly) {
  MemoryFiles memory;
  memory.Put("report.txt", "");
  memory.Put("other.txt", "");
  memory.FailWritesAfter("report.txt", 4, EIO);
  int report = -1, other = -1;
  ASSERT_EQ(memory.Open("report.txt", OpenMode::kWrite, report), 0);
  ASSERT_EQ(memory.Open("other.txt", OpenMode::kWrite, other), 0);
  EXPECT_EQ(memory.Write(report, "abc", 3), 3);
  // Three bytes are in and the mark is 4, so only "d" is taken. The error comes with the next
  // write, and other.txt is not touched by it.
  EXPECT_EQ(memory.Write(report, "def", 3), 1);
  EXPECT_EQ(memory.Write(report, "g", 1), -EIO);
  EXPECT_EQ(memory.Write(other, "abcdefgh", 8), 8);
  memory.Close(report);
  memory.Close(other);
  EXPECT_EQ(memory.Get("report.txt"), "abcd");
  EXPECT_EQ(memory.Get("other.txt"), "abcdefgh");
}

TEST(MemoryFilesTest, StandardHandlesAreTheInputAndOutputStrings) {
  MemoryFiles memory;
  memory.standard_input = "typed";
  char block[16];
  EXPECT_EQ(memory.Read(0, block, 3), 3);
  EXPECT_EQ(memory.Read(0, block + 3, 13), 2);
  EXPECT_EQ(std::string(block, 5), "typed");
  EXPECT_EQ(memory.Read(0, block, 1), 0);
  EXPECT_EQ(memory.Write(1, "shown", 5), 5);
  EXPECT_EQ(memory.Write(2, "noted", 5), 5);
  EXPECT_EQ(memory.standard_output, "shown");
  EXPECT_EQ(memory.standard_error, "noted");
  FileStatus st;
  ASSERT_EQ(memory.StatHandle(1, st), 0);
  EXPECT_NE(st.kind, FileKind::kRegular);
  // Closing a standard handle succeeds but does not shut it: the next write still arrives.
  EXPECT_EQ(memory.Close(1), 0);
  EXPECT_EQ(memory.Write(1, "!", 1), 1);
  memory.FailStandardOutput(ENOSPC);
  // A failing write adds nothing to standard_output, and handle 2 is not affected.
  EXPECT_EQ(memory.Write(1, "lost", 4), -ENOSPC);
  EXPECT_EQ(memory.Write(2, "kept", 4), 4);
  EXPECT_EQ(memory.standard_output, "shown!");
  EXPECT_EQ(memory.standard_error, "notedkept");
}

TEST(MemoryFilesTest, ALockWaitsUntilTheHolderGivesItBackOrCloses) {
  MemoryFiles memory;
  int first = -1, second = -1;
  // Two separate opens of one file contend for the lock, as with flock. The first pass frees it by
  // Unlock and the second by Close, so `first` must stay open until the last pass.
  ASSERT_EQ(memory.Open("stat.dat", OpenMode::kAppend, first), 0);
  ASSERT_EQ(memory.Open("stat.dat", OpenMode::kAppend, second), 0);
  for (bool by_close : {false, true}) {
    memory.Lock(first);
    memory.Lock(first);  // its holder gets it again at once, as with flock
    // Atomic because the waiter sets it while this thread reads it.
    std::atomic<bool> got{false};
    std::thread waiter([&] {
      memory.Lock(second);
      got = true;
      memory.Unlock(second);
    });
    // Gives the waiter time to reach its Lock. A slow thread cannot make the check fail, as `got`
    // stays false while `first` holds the lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(got);
    if (by_close) {
      memory.Close(first);
    } else {
      // One Unlock is enough although Lock was called twice: repeated locks by the holder are not
      // counted.
      memory.Unlock(first);
    }
    waiter.join();
    EXPECT_TRUE(got);
  }
  // The second pass has already closed `first`, so this is the last open handle.
  memory.Close(second);
  EXPECT_EQ(memory.OpenHandles(), 0);
}

}  // namespace
}  // namespace quill
