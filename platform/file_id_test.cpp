#include "platform/file_id.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/memory_files.h"
#include "platform/test_scratch_dir.h"

namespace quill {
namespace {

const char kList[] = "Boss,2:5020/1\r\n;\r\n";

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

}  // namespace
}  // namespace quill
