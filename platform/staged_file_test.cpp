/*
 * Runs StageBeside, PutInPlace and DropStaged through success, abandonment and refusal, on real
 * files in a scratch directory and, where a test must watch or refuse a creation, on MemoryFiles.
 * The order is the same throughout: the old file's status is read, StageBeside turns it into a
 * staging and an open handle, the handle is closed, and the staging is then put in place or
 * dropped. Besides contents, the tests compare directory names, so a new file left behind fails
 * them.
 */
#include "platform/staged_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/file_id.h"
#include "testing/memory_files.h"
#include "testing/scratch_dir.h"

namespace quill {
namespace {

// The names in the scratch directory, sorted.
std::vector<std::string> NamesIn(const ScratchDir& dir) {
  std::vector<std::string> names;
  SystemFiles().ListDirectory(dir.path, names);
  // Tests compare whole vectors, and a directory's listing order is not fixed.
  std::sort(names.begin(), names.end());
  return names;
}

// Stages a new file for `path`, writes `bytes` into it and closes it; the
// staging, or an empty one when it failed.
StagedFile StageWith(const std::string& path, const std::string& bytes) {
  FileSystem& files = SystemFiles();
  FileStatus old;
  StagedFile staged;
  int handle = -1;
  if (files.StatPath(path, old) != 0 ||
      StageBeside(files, path, old, staged, handle) != 0) {
    // The ASSERT macros return void and cannot be used here, so the failure is recorded and the
    // caller goes on with an empty staging.
    ADD_FAILURE() << "not staged: " << path;
    return {};
  }
  // EXPECT rather than an early return, so that the handle is closed after a failed write too.
  EXPECT_EQ(WriteAll(files, handle, bytes), 0);
  files.Close(handle);
  return staged;
}

TEST(StagedFileTest, TheOldFileStaysUntilTheNewOneIsPutInItsPlace) {
  ScratchDir dir;
  const std::string path = dir.Write("report.txt", "old\r\n");
  // A plain creation under the common umask 022 gives 0644, so finding 0640 at the end shows the
  // mode was carried over.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  StagedFile staged = StageWith(path, "new\r\n");
  EXPECT_EQ(dir.Read("report.txt"), "old\r\n");
  EXPECT_EQ(NamesIn(dir).size(), 2u);
  ASSERT_EQ(PutInPlace(SystemFiles(), staged, {}), 0);
  EXPECT_EQ(dir.Read("report.txt"), "new\r\n");
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"report.txt"});
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Nothing is left to put in place or take away.
  EXPECT_EQ(PutInPlace(SystemFiles(), staged, {}), 0);
  DropStaged(SystemFiles(), staged);
  EXPECT_EQ(dir.Read("report.txt"), "new\r\n");
}

TEST(StagedFileTest, ADroppedFileLeavesTheOldOneAndNothingBeside) {
  ScratchDir dir;
  const std::string path = dir.Write("report.txt", "old\r\n");
  StagedFile staged = StageWith(path, "half");
  DropStaged(SystemFiles(), staged);
  EXPECT_EQ(dir.Read("report.txt"), "old\r\n");
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{"report.txt"});
}

TEST(StagedFileTest, ALinkStaysALinkAndAHardLinkKeepsTheOldFile) {
  ScratchDir dir;
  ::mkdir(dir.File("out").c_str(), 0755);
  const std::string target = dir.Write("out/real.txt", "old\r\n");
  // The relative target resolves from the link's directory, not from the working directory.
  ASSERT_EQ(::symlink("out/real.txt", dir.File("report.txt").c_str()), 0);
  // A second name for the old inode: writing the new bytes into that inode would change kept.txt
  // too.
  ASSERT_EQ(::link(target.c_str(), dir.File("kept.txt").c_str()), 0);
  StagedFile staged = StageWith(dir.File("report.txt"), "new\r\n");
  ASSERT_EQ(PutInPlace(SystemFiles(), staged, {}), 0);
  struct stat st;
  // lstat looks at the link itself; stat would follow it and report the target.
  ASSERT_EQ(::lstat(dir.File("report.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir.Read("report.txt"), "new\r\n");
  EXPECT_EQ(dir.Read("out/real.txt"), "new\r\n");
  EXPECT_EQ(dir.Read("kept.txt"), "old\r\n");
  std::vector<std::string> beside;
  SystemFiles().ListDirectory(dir.File("out"), beside);
  EXPECT_EQ(beside, std::vector<std::string>{"real.txt"});
}

TEST(StagedFileTest, APlaceThatCameToHoldAKeptFileIsNotReplaced) {
  ScratchDir dir;
  const std::string path = dir.Write("report.txt", "old\r\n");
  const std::string list = dir.Write("list.pnt", "list\r\n");
  // Staged before the name changes hands, so only PutInPlace can notice the switch.
  StagedFile staged = StageWith(path, "new\r\n");
  // The report's name now names the list, by a second name.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  ASSERT_EQ(::link(list.c_str(), path.c_str()), 0);
  FileId id;
  ASSERT_EQ(LearnFileId(SystemFiles(), list, id), 0);
  // The id was learned through list.pnt but matches report.txt, as both names share one inode.
  EXPECT_EQ(PutInPlace(SystemFiles(), staged, {id}), kStagedPlaceKept);
  EXPECT_EQ(dir.Read("report.txt"), "list\r\n");
  // No DropStaged was called: the refusal itself took the new file away.
  EXPECT_EQ(NamesIn(dir), (std::vector<std::string>{"list.pnt", "report.txt"}));
}

TEST(StagedFileTest, NoSignalComesBetweenTheNewFilesCreationAndItsRemovalSlot) {
  // A signal handled as the creation returns would end the process before
  // the failure report knows the new file, and leave it behind.
  MemoryFiles files;
  files.Put("report.txt", "old\r\n");
  std::vector<bool> held;
  files.WhileCreating([&](const std::string&) {
    sigset_t now;
    // With a null set this only reads the thread's mask; SIG_BLOCK changes nothing.
    pthread_sigmask(SIG_BLOCK, nullptr, &now);
    held.push_back(sigismember(&now, SIGTERM) == 1 &&
                   sigismember(&now, SIGINT) == 1 &&
                   sigismember(&now, SIGHUP) == 1);
  });
  FileStatus old;
  ASSERT_EQ(files.StatPath("report.txt", old), 0);
  StagedFile staged;
  int handle = -1;
  ASSERT_EQ(StageBeside(files, "report.txt", old, staged, handle), 0);
  // One entry means one creation, and true means all three signals were blocked during it.
  EXPECT_EQ(held, std::vector<bool>{true});
  // Once the file is known to the failure report, the signals come again.
  sigset_t now;
  pthread_sigmask(SIG_BLOCK, nullptr, &now);
  EXPECT_EQ(sigismember(&now, SIGTERM), 0);
  files.Close(handle);
  DropStaged(files, staged);
  EXPECT_EQ(files.Names(""), std::vector<std::string>{"report.txt"});
}

TEST(StagedFileTest, NoNewFileWhereTheDirectoryTakesNone) {
  MemoryFiles files;
  files.Put("out/report.txt", "old\r\n");
  files.RefuseCreationIn("out", EACCES);
  FileStatus old;
  ASSERT_EQ(files.StatPath("out/report.txt", old), 0);
  StagedFile staged;
  int handle = -1;
  EXPECT_EQ(StageBeside(files, "out/report.txt", old, staged, handle), EACCES);
  EXPECT_EQ(handle, -1);
  EXPECT_TRUE(staged.new_path.empty());
  EXPECT_EQ(files.Names("out"), std::vector<std::string>{"report.txt"});
}

}  // namespace
}  // namespace quill
