/*
 * These tests run the lookups on real files in a scratch directory, since hard links, symbolic
 * links and FIFOs need a file system. Ids builds the expected identities with FileIdOf, which the
 * first test checks by itself, and ExpectSame compares them position by position. The order of the
 * results is therefore tested along with their content.
 */
#include "driver/same_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/scratch_dir.h"
#include "platform/text_file.h"

namespace quill {
namespace {

// InputFilesOf looks listed files up without reading them, so this text matters only where two
// files must hold equal bytes.
const char kList[] = "Boss,2:5020/1\r\n;\r\n";

TEST(FileIdOfTest, NamesOfOneFileShareItsIdentity) {
  ScratchDir dir;
  std::string list = dir.Write("old.pnt", kList);
  std::string other = dir.Write("other.pnt", kList);
  // A hard link shares the inode of its target, while a symbolic link has its own and matches only
  // because stat follows it.
  ASSERT_EQ(::link(list.c_str(), dir.File("hard.pnt").c_str()), 0);
  ASSERT_EQ(::symlink(list.c_str(), dir.File("soft.pnt").c_str()), 0);

  std::vector<FileId> files(1);
  ASSERT_TRUE(FileIdOf(list, files[0]));
  EXPECT_TRUE(IsOneOf(dir.File("hard.pnt"), files));
  EXPECT_TRUE(IsOneOf(dir.File("soft.pnt"), files));
  EXPECT_TRUE(IsOneOf(dir.File("OLD.PNT"), files));  // resolved ignoring case
  EXPECT_FALSE(IsOneOf(other, files));               // same bytes, another file
  EXPECT_FALSE(IsOneOf(dir.File("missing.pnt"), files));
  EXPECT_FALSE(IsOneOf("", files));
  FileId id;
  EXPECT_FALSE(FileIdOf(dir.File("missing.pnt"), id));
}

// The identities of `names` in `dir`.
std::vector<FileId> Ids(const ScratchDir& dir,
                        const std::vector<std::string>& names) {
  std::vector<FileId> ids;
  for (const std::string& name : names) {
    FileId id;
    // A name that is not found fails the test but still adds a zero identity, so later entries
    // keep their positions.
    EXPECT_TRUE(FileIdOf(dir.File(name), id)) << name;
    ids.push_back(id);
  }
  return ids;
}

void ExpectSame(const std::vector<FileId>& got,
                const std::vector<FileId>& want) {
  // A size mismatch returns from this helper before the loop could index past the end of the
  // shorter vector.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].device, want[i].device) << i;
    EXPECT_EQ(got[i].inode, want[i].inode) << i;
  }
}

TEST(InputFilesOfTest, TheConfigurationAndTheListsItNamesBeforeComplete) {
  ScratchDir dir;
  for (const char* name : {"a.pnt", "b.pnt", "s.lst", "c.pnt", "d.pnt", "e.pnt",
                           "f.pnt", "g.pnt"}) {
    dir.Write(name, kList);
  }
  std::string config = dir.Write("quill.cfg",
                                 "OUTFILE " + dir.path +
                                     "/g.pnt\r\n"  // no list
                                     "oldpointlist " +
                                     dir.path +
                                     "/A.PNT\r\n"  // any case
                                     "NEWPOINTLIST " +
                                     dir.path +
                                     "/missing.pnt\r\n"  // does not exist
                                     ";OLDPOINTLIST " +
                                     dir.path +
                                     "/c.pnt\r\n"  // a comment
                                     "STATFILE " +
                                     dir.path +
                                     "/d.pnt\r\n"  // no list
                                     "NEWPOINTLIST " +
                                     dir.path +
                                     "/b.pnt\r\n"
                                     "SYSOPLIST " +
                                     dir.path +
                                     "/s.lst\r\n"
                                     "OLDPOINTLIST\t" +
                                     dir.path +
                                     "/e.pnt\r\n"  // a tab: no keyword
                                     "COMPLETE.\r\n"
                                     "OLDPOINTLIST " +
                                     dir.path + "/f.pnt\r\n");  // after the end
  std::vector<FileId> stat_files;
  // The configuration comes first, then the lists in the order of their lines: A.PNT resolves to
  // a.pnt, missing.pnt leaves no gap, and b.pnt and s.lst follow.
  ExpectSame(InputFilesOf(config, stat_files),
             Ids(dir, {"quill.cfg", "a.pnt", "b.pnt", "s.lst"}));
  ExpectSame(stat_files, Ids(dir, {"d.pnt"}));
}

TEST(InputFilesOfTest, AFifoConfigurationIsNotReadAgain) {
  ScratchDir dir;
  std::string fifo = dir.File("quill.cfg");
  // No process opens this FIFO for writing, so a blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::vector<FileId> stat_files;
  ExpectSame(InputFilesOf(fifo, stat_files), Ids(dir, {"quill.cfg"}));
  // A missing configuration gives an empty result, whereas the FIFO above still gives its own
  // identity.
  EXPECT_TRUE(InputFilesOf(dir.File("missing.cfg"), stat_files).empty());
  EXPECT_TRUE(stat_files.empty());
}

TEST(InputFilesOfTest, LeavesThePendingErrorAsItWas) {
  ScratchDir dir;
  dir.Write("a.pnt", kList);
  std::string config =
      dir.Write("quill.cfg", "OLDPOINTLIST " + dir.path + "/a.pnt\r\n");
  std::vector<FileId> stat_files;
  SetPendingIoError(0);
  // Two files are the configuration and a.pnt; with no COMPLETE. line, the loop stops at the end
  // of the file.
  EXPECT_EQ(InputFilesOf(config, stat_files).size(), 2u);
  EXPECT_EQ(PendingIoError(), 0);
  // Read although an error is pending, which then stays.
  SetPendingIoError(kErrorNotOpen);
  // The same count shows that the old error did not cut the reading short.
  EXPECT_EQ(InputFilesOf(config, stat_files).size(), 2u);
  EXPECT_EQ(PendingIoError(), kErrorNotOpen);
  // The pending error outlives this test body, so it is cleared for tests that run later in the
  // process.
  SetPendingIoError(0);
}

}  // namespace
}  // namespace quill
