#include "platform/file_id.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/scratch_dir.h"
#include "platform/text_file.h"

namespace quill {
namespace {

const char kList[] = "Boss,2:5020/1\r\n;\r\n";

TEST(FileIdOfTest, NamesOfOneFileShareItsIdentity) {
  ScratchDir dir;
  std::string list = dir.Write("old.pnt", kList);
  std::string other = dir.Write("other.pnt", kList);
  ASSERT_EQ(::link(list.c_str(), dir.File("hard.pnt").c_str()), 0);
  ASSERT_EQ(::symlink(list.c_str(), dir.File("soft.pnt").c_str()), 0);

  std::vector<FileId> files(1);
  ASSERT_TRUE(FileIdOf(SystemFiles(), list, files[0]));
  EXPECT_TRUE(IsOneOf(SystemFiles(), dir.File("hard.pnt"), files));
  EXPECT_TRUE(IsOneOf(SystemFiles(), dir.File("soft.pnt"), files));
  EXPECT_TRUE(IsOneOf(SystemFiles(), dir.File("OLD.PNT"),
                      files));  // resolved ignoring case
  EXPECT_FALSE(
      IsOneOf(SystemFiles(), other, files));  // same bytes, another file
  EXPECT_FALSE(IsOneOf(SystemFiles(), dir.File("missing.pnt"), files));
  EXPECT_FALSE(IsOneOf(SystemFiles(), "", files));
  FileId id;
  EXPECT_FALSE(FileIdOf(SystemFiles(), dir.File("missing.pnt"), id));
}

}  // namespace
}  // namespace quill
