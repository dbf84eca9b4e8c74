#include "platform/file_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/scratch_dir.h"

namespace quill {
namespace {

class FileNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.File("Lists/Week"));
    dir_.Write("Lists/Week/Net5020.pnt", "a");
    dir_.Write("Lists/Week/net5020.PNT", "b");
    dir_.Write("Lists/old.pnt", "c");
    dir_.Write("quill.cfg", "d");
  }
  ScratchDir dir_;
};

TEST_F(FileNamesTest, Resolution) {
  const std::string d = dir_.path;
  struct Case {
    std::string name, want;
  } cases[] = {
      // Exists as written.
      {d + "/Lists/old.pnt", d + "/Lists/old.pnt"},
      {d + "/Lists/Week/net5020.PNT", d + "/Lists/Week/net5020.PNT"},
      // Upper-cased by the configuration.
      {d + "/LISTS/OLD.PNT", d + "/Lists/old.pnt"},
      // Backslashes separate directories.
      {d + "\\LISTS\\OLD.PNT", d + "/Lists/old.pnt"},
      {d + "/lists\\week/NET5020.PNT", d + "/Lists/Week/Net5020.pnt"},
      // Several case variants: the first in byte order ("N" < "n").
      {d + "/LISTS/WEEK/NET5020.PNT", d + "/Lists/Week/Net5020.pnt"},
      // A new file keeps its last component as written, in the resolved
      // directory.
      {d + "/LISTS/WEEK/REPORT.TXT", d + "/Lists/Week/REPORT.TXT"},
      // A missing directory: the rest stays as written.
      {d + "/NOPE/WEEK/X", d + "/NOPE/WEEK/X"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolvePath(c.name), c.want) << c.name;
  }
}

TEST_F(FileNamesTest, RelativeNamesResolveFromTheCurrentDirectory) {
  std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path);
  EXPECT_EQ(ResolvePath("QUILL.CFG"), "quill.cfg");
  EXPECT_EQ(ResolvePath("LISTS\\OLD.PNT"), "Lists/old.pnt");
  EXPECT_EQ(ResolvePath("./LISTS/OLD.PNT"), "./Lists/old.pnt");
  std::filesystem::current_path(before);
}

TEST_F(FileNamesTest, ProbeReadWrite) {
  std::string ro = dir_.Write("ro.cfg", "x");
  ::chmod(ro.c_str(), 0444);
  EXPECT_EQ(ProbeReadWrite(dir_.File("QUILL.CFG")), 0);
  EXPECT_NE(ProbeReadWrite(ro), 0);  // refused also for root
  EXPECT_NE(ProbeReadWrite(dir_.path), 0);
  EXPECT_NE(ProbeReadWrite(dir_.File("missing")), 0);
  EXPECT_NE(ProbeReadWrite(""), 0);
}

}  // namespace
}  // namespace quill
