#include "platform/file_id.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/memory_files.h"
#include "testing/scratch_dir.h"

namespace quill {
namespace {

const char kList[] = "Item,2:5020/1\r\n;\r\n";

// Checks the names in `dir` of `files`, where "old.pnt" and "other.pnt"
// hold the same bytes and "hard.pnt" is a second name of "old.pnt".
void ExpectIdentities(FileSystem& files, const std::string& dir) {
  std::vector<FileId> ids(1);
  ASSERT_TRUE(FileIdOf(files, dir + "/old.pnt", ids[0]));
  EXPECT_TRUE(IsOneOf(files, dir + "/hard.pnt", ids));
  EXPECT_TRUE(IsOneOf(files, dir + "/OLD.PNT", ids));  // resolved ignoring case
  EXPECT_TRUE(IsOneOf(files, dir + "\\OLD.PNT", ids));
  EXPECT_FALSE(IsOneOf(files, dir + "/other.pnt", ids));  // same bytes
  EXPECT_FALSE(IsOneOf(files, dir + "/missing.pnt", ids));
  EXPECT_FALSE(IsOneOf(files, "", ids));
  FileId id;
  EXPECT_FALSE(FileIdOf(files, dir + "/missing.pnt", id));
  EXPECT_FALSE(FileIdOf(files, "", id));
  // Any of several files.
  ids.emplace_back();
  ASSERT_TRUE(FileIdOf(files, dir + "/OTHER.PNT", ids[1]));
  EXPECT_TRUE(IsOneOf(files, dir + "/other.pnt", ids));
  EXPECT_TRUE(IsOneOf(files, dir + "/hard.pnt", ids));
}

TEST(FileIdOfTest, NamesOfOneFileShareItsIdentity) {
  ScratchDir dir;
  std::string list = dir.Write("old.pnt", kList);
  dir.Write("other.pnt", kList);
  ASSERT_EQ(::link(list.c_str(), dir.File("hard.pnt").c_str()), 0);
  ASSERT_EQ(::symlink(list.c_str(), dir.File("soft.pnt").c_str()), 0);
  ExpectIdentities(SystemFiles(), dir.path);
  std::vector<FileId> ids(1);
  ASSERT_TRUE(FileIdOf(SystemFiles(), list, ids[0]));
  EXPECT_TRUE(IsOneOf(SystemFiles(), dir.File("soft.pnt"), ids));
}

TEST(FileIdOfTest, NamesOfOneFileInMemoryShareItsIdentity) {
  MemoryFiles files;
  files.Put("Lists/old.pnt", kList);
  files.Put("Lists/other.pnt", kList);
  files.Link("Lists/old.pnt", "Lists/hard.pnt");
  ExpectIdentities(files, "Lists");
  ExpectIdentities(files, "LISTS");
  // A file put again under the name of a removed one is another file.
  std::vector<FileId> ids(1);
  ASSERT_TRUE(FileIdOf(files, "lists\\hard.pnt", ids[0]));
  files.Remove("Lists/old.pnt");
  files.Put("Lists/old.pnt", kList);
  EXPECT_FALSE(IsOneOf(files, "Lists/old.pnt", ids));
  EXPECT_TRUE(IsOneOf(files, "Lists/hard.pnt", ids));
}

TEST(LearnFileIdTest, ANameThatCouldNotBeMatchedIsNoMissingFile) {
  // "OLD.PNT" is old.pnt only through a listing of its directory.
  MemoryFiles files;
  files.Put("lists/old.pnt", kList);
  FileId id;
  EXPECT_EQ(LearnFileId(files, "lists/OLD.PNT", id), 0);
  EXPECT_EQ(LearnFileId(files, "lists/missing.pnt", id), ENOENT);
  EXPECT_EQ(LearnFileId(files, "", id), ENOENT);
  files.FailListing("lists", EIO, 2);
  EXPECT_EQ(LearnFileId(files, "lists/OLD.PNT", id), EIO);
  EXPECT_EQ(LearnFileId(files, "lists/missing.pnt", id), EIO);
  // A name found as written needs no listing.
  files.FailListing("lists", EMFILE, 1);
  EXPECT_EQ(LearnFileId(files, "lists/old.pnt", id), 0);
  EXPECT_FALSE(FileIdOf(files, "lists/OLD.PNT", id));
}

}  // namespace
}  // namespace quill
