// Properties of the comparison over random well-formed lists: a list against
// itself reports nothing; swapping the lists swaps new and deleted points;
// the report of an edit script lists exactly the edits, node by node.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "compare/merge.h"
#include "testing/list_files.h"
#include "testing/pointlists.h"

namespace quill {
namespace {

// The report's lines other than blank ones.
std::vector<std::string> TextLines(const std::string& report) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < report.size()) {
    size_t end = report.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "report does not end with CR LF";
      break;
    }
    if (end > at) lines.push_back(report.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string Entry(std::string_view prefix, const std::string& point_line) {
  return std::string(prefix) + point_line.substr(6);
}

// What the report must list for two well-formed lists, without its blank
// lines: every node of either list in byte-wise order; a node in one list
// only with its header and all its points; a node in both, when any of its
// points differ, with its header and its points in ascending order, a pair
// whose lines differ in their keywords alone shown whole.
std::vector<std::string> ExpectedLines(const TestList& old_list,
                                       const TestList& new_list) {
  std::map<std::string, std::pair<const TestNode*, const TestNode*>> nodes;
  for (const TestNode& node : old_list) nodes[node.boss].first = &node;
  for (const TestNode& node : new_list) nodes[node.boss].second = &node;
  std::vector<std::string> lines;
  for (const auto& [boss, sides] : nodes) {
    const auto [old_node, new_node] = sides;
    std::map<int32_t, std::pair<std::string, std::string>> points;
    if (old_node) {
      for (const TestPoint& p : old_node->points)
        points[p.number].first = p.line;
    }
    if (new_node) {
      for (const TestPoint& p : new_node->points)
        points[p.number].second = p.line;
    }
    std::vector<std::string> entries;
    for (const auto& [number, pair] : points) {
      const auto& [was, now] = pair;
      if (was.empty()) {
        entries.push_back(Entry("new: ", now));
      } else if (now.empty()) {
        entries.push_back(Entry("del: ", was));
      } else if (was.substr(6) == now.substr(6) && was != now) {
        // Lines that differ in their keywords alone show whole.
        entries.push_back("was: " + was);
        entries.push_back("new: " + now);
      } else if (was != now) {
        entries.push_back(Entry("was: ", was));
        entries.push_back(Entry("new: ", now));
      }
    }
    if (old_node && new_node && entries.empty()) continue;
    lines.push_back(boss);
    lines.insert(lines.end(), entries.begin(), entries.end());
  }
  return lines;
}

// The report lines with the two lists' parts exchanged: "del: " and lone
// "new: " entries trade prefixes, and a changed pair trades its texts.
std::vector<std::string> Swapped(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    std::string_view text = line.size() >= 5 ? line.substr(5) : "";
    if (line.starts_with("was: ") && i + 1 < lines.size()) {
      out.push_back("was: " + lines[i + 1].substr(5));
      out.push_back("new: " + std::string(text));
      ++i;
    } else if (line.starts_with("new: ")) {
      out.push_back("del: " + std::string(text));
    } else if (line.starts_with("del: ")) {
      out.push_back("new: " + std::string(text));
    } else {
      out.push_back(std::string(line));
    }
  }
  return out;
}

struct Count {
  int32_t new_alone = 0, deleted = 0, was = 0;
};

Count CountEntries(const std::vector<std::string>& lines) {
  Count c;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with("was: ")) {
      ++c.was;
      ++i;  // its "new: " line
    } else if (lines[i].starts_with("new: ")) {
      ++c.new_alone;
    } else if (lines[i].starts_with("del: ")) {
      ++c.deleted;
    }
  }
  return c;
}

TEST(MergePropertyTest, AListAgainstItselfReportsNothing) {
  for (const PropertyRound& round : kPropertyRounds) {
    for (int seed = 0; seed < round.seeds; ++seed) {
      std::mt19937 rng(seed);
      TestList list = RandomList(rng, round.shape);
      Compared out = CompareBytes(ListBytes(list, rng), ListBytes(list, rng));
      SCOPED_TRACE(std::string(round.name) + " seed " + std::to_string(seed));
      EXPECT_EQ(out.report, "");
      EXPECT_EQ(out.counts.new_count, 0);
      EXPECT_EQ(out.counts.deleted_count, 0);
      EXPECT_EQ(out.counts.changed_count, 0);
    }
  }
}

TEST(MergePropertyTest, SwappingTheListsSwapsNewAndDeleted) {
  for (const PropertyRound& round : kPropertyRounds) {
    for (int seed = 0; seed < round.seeds; ++seed) {
      std::mt19937 rng(seed);
      // Independent lists drawn from the same addresses and point numbers,
      // so that nodes and points meet in both.
      TestList a = RandomList(rng, round.shape);
      TestList b =
          seed % 2 ? RandomList(rng, round.shape) : Edit(a, rng, round.shape);
      std::string a_bytes = ListBytes(a, rng);
      std::string b_bytes = ListBytes(b, rng);
      Compared forward = CompareBytes(a_bytes, b_bytes);
      Compared backward = CompareBytes(b_bytes, a_bytes);
      SCOPED_TRACE(std::string(round.name) + " seed " + std::to_string(seed));
      EXPECT_EQ(forward.counts.new_count, backward.counts.deleted_count);
      EXPECT_EQ(forward.counts.deleted_count, backward.counts.new_count);
      EXPECT_EQ(forward.counts.changed_count, backward.counts.changed_count);
      EXPECT_EQ(Swapped(TextLines(forward.report)), TextLines(backward.report));
    }
  }
}

TEST(MergePropertyTest, TheReportOfAnEditListsExactlyTheEdits) {
  for (const PropertyRound& round : kPropertyRounds) {
    for (int seed = 0; seed < round.seeds; ++seed) {
      std::mt19937 rng(seed);
      const auto [before, after] = RandomPair(rng, round.shape, seed);
      Compared out =
          CompareBytes(ListBytes(before, rng), ListBytes(after, rng));
      SCOPED_TRACE(std::string(round.name) + " seed " + std::to_string(seed));
      std::vector<std::string> lines = TextLines(out.report);
      EXPECT_EQ(lines, ExpectedLines(before, after));
      Count entries = CountEntries(lines);
      EXPECT_EQ(entries.new_alone, out.counts.new_count);
      EXPECT_EQ(entries.deleted, out.counts.deleted_count);
      EXPECT_EQ(entries.was, out.counts.changed_count);
    }
  }
}

}  // namespace
}  // namespace quill
