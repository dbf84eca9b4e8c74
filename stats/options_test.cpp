/*
 * Feeds argument lists to ParseStatsOptions through a helper that puts the program's name in
 * front. One test checks the options that accepted lines yield, one that help and version override
 * the other checks, and one the exact message for each rejected line. The cases are tables, so a
 * new rule usually needs just another row.
 */
#include "stats/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace quill {
namespace {

bool Parse(std::vector<const char*> args, StatsOptions& options,
           std::string& error) {
  // The parser starts reading at index 1, so without this name the first real argument would be
  // passed over.
  args.insert(args.begin(), "quill-stats");
  return ParseStatsOptions(static_cast<int>(args.size()), args.data(), options,
                           error);
}

TEST(StatsOptionsTest, ReadsTheCommandLine) {
  struct Case {
    std::vector<const char*> args;
    bool csv;
    const char* svg;
    const char* file;
  };
  // The less obvious rows: "--svg" takes "--csv" as its value, so csv stays false; a lone "-" is a
  // file; and after "--" the word "--csv" is a file too.
  const Case cases[] = {
      {{"stat.dat"}, false, "", "stat.dat"},
      {{"--csv", "stat.dat"}, true, "", "stat.dat"},
      {{"stat.dat", "--svg", "c.svg"}, false, "c.svg", "stat.dat"},
      {{"--svg=c.svg", "--csv", "stat.dat"}, true, "c.svg", "stat.dat"},
      {{"--svg", "--csv", "stat.dat"}, false, "--csv", "stat.dat"},
      {{"-"}, false, "", "-"},
      {{"--", "--csv"}, false, "", "--csv"},
  };
  for (const Case& c : cases) {
    StatsOptions options;
    std::string error;
    ASSERT_TRUE(Parse(c.args, options, error)) << c.file << ": " << error;
    EXPECT_EQ(options.csv, c.csv) << c.file;
    EXPECT_EQ(options.svg_path, c.svg) << c.file;
    EXPECT_EQ(options.stat_path, c.file);
    EXPECT_FALSE(options.help);
    EXPECT_FALSE(options.version);
  }
}

TEST(StatsOptionsTest, HelpAndVersionWinOverTheRest) {
  for (const char* arg : {"-h", "--help"}) {
    StatsOptions options;
    std::string error;
    // The bad option comes first, so this passes only if parsing goes on after an error.
    ASSERT_TRUE(Parse({"--bogus", arg}, options, error)) << arg;
    EXPECT_TRUE(options.help);
  }
  for (const char* arg : {"-V", "--version"}) {
    StatsOptions options;
    std::string error;
    ASSERT_TRUE(Parse({arg}, options, error)) << arg;
    EXPECT_TRUE(options.version);
  }
}

TEST(StatsOptionsTest, ABadCommandLineSaysWhy) {
  struct Case {
    std::vector<const char*> args;
    const char* error;
  };
  // With two mistakes the first is the one reported: "-x" before "--bogus" names "-x". The last
  // row shows that "--" does not lift the limit of one file.
  const Case cases[] = {
      {{}, "no statistics file given"},
      {{"--csv"}, "no statistics file given"},
      {{"a", "b"}, "more than one statistics file given"},
      {{"--bogus", "a"}, "unknown option '--bogus'"},
      {{"-x", "--bogus", "a"}, "unknown option '-x'"},
      {{"a", "--svg"}, "option '--svg' needs a file name"},
      {{"--svg=", "a"}, "option '--svg' needs a file name"},
      {{"--", "a", "b"}, "more than one statistics file given"},
  };
  for (const Case& c : cases) {
    StatsOptions options;
    std::string error;
    EXPECT_FALSE(Parse(c.args, options, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace quill
