// Property of the canonical order over random well-formed pairs: with the
// node blocks and the points of each block shuffled, comments strewn among
// them and the sysop list shuffled too, the comparison of the canonical
// editions gives the report of the unshuffled, byte-sorted pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "compare/canonical_order.h"
#include "compare/merge.h"
#include "compare/sysop_table.h"
#include "testing/list_files.h"
#include "testing/plain_count.h"
#include "testing/pointlists.h"

namespace quill {
namespace {

// The list with its blocks and their points in a random order, a comment of
// some kind now and then among the points, and a block closed or not.
std::string ShuffledBytes(const TestList& list, std::mt19937& rng) {
  static const char* const kComments[] = {";Point remark", ";A remark", "",
                                          ";"};
  TestList shuffled = list;
  std::shuffle(shuffled.begin(), shuffled.end(), rng);
  std::string bytes = ";A test pointlist\r\n;Heading\r\n";
  for (TestNode& node : shuffled) {
    std::shuffle(node.points.begin(), node.points.end(), rng);
    bytes += node.boss + "\r\n";
    for (const TestPoint& point : node.points) {
      if (Draw(rng, 0, 5) == 0) {
        bytes += std::string(kComments[Draw(rng, 0, 3)]) + "\r\n";
      }
      bytes += point.line + "\r\n";
    }
    if (Draw(rng, 0, 3) != 0) bytes += ";\r\n";
  }
  return bytes;
}

// A sysop list with a line for every node of both lists: in the lists'
// order for the forward scan, or shuffled with other lines among them.
std::string SysopListBytes(const TestList& a, const TestList& b,
                           std::mt19937* shuffle) {
  std::vector<std::string> addresses;
  for (const TestList* list : {&a, &b}) {
    for (const TestNode& node : *list) addresses.push_back(node.boss.substr(5));
  }
  std::sort(addresses.begin(), addresses.end());
  addresses.erase(std::unique(addresses.begin(), addresses.end()),
                  addresses.end());
  std::vector<std::string> lines;
  for (const std::string& address : addresses) {
    lines.push_back(address + " Sysop of " + address);
  }
  if (shuffle != nullptr) {
    lines.push_back("9:9/9 A node of neither list");
    std::shuffle(lines.begin(), lines.end(), *shuffle);
  }
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

struct Outcome {
  std::string report;
  CompareResult result;
  ListCounts old_counts, new_counts;  // as the pass that read them counted
};

std::string CountsText(const ListCounts& counts) {
  return std::to_string(counts.nodes) + " " + std::to_string(counts.points) +
         " " + std::to_string(counts.real_points);
}

// Compares the pair as it is, or each list put into canonical order first
// and the sysop list held as a table.
Outcome Compare(const std::string& old_bytes, const std::string& new_bytes,
                const std::string* sysop_bytes, bool canonical) {
  ListPair pair(old_bytes, new_bytes);
  TextFile sysops{pair.disk.io};
  SysopTable table;
  SysopLookup sysop;
  if (sysop_bytes != nullptr) {
    OpenWith(pair.disk, sysops, "sysops.txt", *sysop_bytes);
    sysop.list = &sysops;
    if (canonical) {
      EXPECT_TRUE(ReadSysopTable(sysops, kMaxHeldSize, table));
      sysop.table = &table;
    }
  }
  std::optional<CanonicalPair> in_order;
  TextFile* old_side = &pair.old_list;
  TextFile* new_side = &pair.new_list;
  if (canonical) {
    in_order.emplace(pair);
    EXPECT_TRUE(in_order->held);
    old_side = &in_order->old_canonical;
    new_side = &in_order->new_canonical;
  }
  Outcome out;
  out.result = CompareLists(*old_side, *new_side, pair.report, sysop);
  out.old_counts = canonical ? in_order->old_counts : out.result.old_counts;
  out.new_counts = canonical ? in_order->new_counts : out.result.new_counts;
  EXPECT_EQ(pair.disk.io.pending_error, 0);
  out.report = ReportOf(pair);
  return out;
}

TEST(CanonicalOrderPropertyTest, ShuffledEditionsGiveTheSortedPairsReport) {
  for (const PropertyRound& round : kPropertyRounds) {
    for (int seed = 0; seed < round.seeds; ++seed) {
      std::mt19937 rng(seed);
      const auto [before, after] = RandomPair(rng, round.shape, seed);
      const bool with_sysops = seed % 2 == 0;
      const std::string forward = SysopListBytes(before, after, nullptr);
      const std::string shuffled = SysopListBytes(before, after, &rng);
      Outcome sorted = Compare(ListBytes(before, rng), ListBytes(after, rng),
                               with_sysops ? &forward : nullptr, false);
      const std::string old_shuffled = ShuffledBytes(before, rng);
      const std::string new_shuffled = ShuffledBytes(after, rng);
      Outcome any_order = Compare(old_shuffled, new_shuffled,
                                  with_sysops ? &shuffled : nullptr, true);
      SCOPED_TRACE(std::string(round.name) + " seed " + std::to_string(seed));
      EXPECT_EQ(sorted.result.end, CompareEnd::kComplete);
      EXPECT_EQ(any_order.result.end, CompareEnd::kComplete);
      EXPECT_EQ(any_order.report, sorted.report);
      EXPECT_EQ(any_order.result.counts.new_count,
                sorted.result.counts.new_count);
      EXPECT_EQ(any_order.result.counts.deleted_count,
                sorted.result.counts.deleted_count);
      EXPECT_EQ(any_order.result.counts.changed_count,
                sorted.result.counts.changed_count);
      // The lists are counted as their files have them, whatever order the
      // comparison puts them in; the canonical editions count nothing.
      EXPECT_EQ(CountsText(any_order.old_counts),
                CountsText(CountBytesPlainly(old_shuffled)));
      EXPECT_EQ(CountsText(any_order.new_counts),
                CountsText(CountBytesPlainly(new_shuffled)));
    }
  }
}

}  // namespace
}  // namespace quill
