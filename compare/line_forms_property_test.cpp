// Property of the line forms over random pairs: one pair written with
// "Point," lines in closed blocks, with status keywords ("Pvt", "Hold",
// "Down") in blocks closed or not, and in the standard form (an empty
// keyword, no closing comment) gives the same changes, node by node and
// point by point; the standard form gives the very report of the first, as
// it does in canonical order with its blocks and points shuffled.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "testing/line_forms.h"
#include "testing/list_files.h"
#include "testing/pointlists.h"

namespace quill {
namespace {

// The report's changes: each entry as its prefix and the point's number
// (the first field of a shown text, or the second after a status), each
// header as it stands, blank lines left out.
std::vector<std::string> Changes(const std::string& report) {
  std::vector<std::string> changes;
  size_t at = 0;
  while (at < report.size()) {
    size_t end = report.find("\r\n", at);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(at, end - at);
    at = end + 2;
    if (line.empty()) continue;
    if (line.starts_with("Boss,")) {
      changes.push_back(line);
      continue;
    }
    std::string_view text = std::string_view(line).substr(5);
    std::string_view first = text.substr(0, text.find(','));
    if (first.empty() ||
        first.find_first_not_of("0123456789") != std::string_view::npos) {
      text.remove_prefix(std::min(text.size(), first.size() + 1));
      first = text.substr(0, text.find(','));
    }
    changes.push_back(line.substr(0, 5) + std::string(first));
  }
  return changes;
}

void ExpectSameCounts(const Compared& a, const Compared& b) {
  EXPECT_EQ(a.counts.new_count, b.counts.new_count);
  EXPECT_EQ(a.counts.deleted_count, b.counts.deleted_count);
  EXPECT_EQ(a.counts.changed_count, b.counts.changed_count);
}

TEST(LineFormsPropertyTest, EveryFormGivesTheSameChanges) {
  for (const PropertyRound& round : kPropertyRounds) {
    for (int seed = 0; seed < round.seeds; ++seed) {
      std::mt19937 rng(seed);
      const auto [before, after] = RandomPair(rng, round.shape, seed);
      const FormList old_list = WithStatuses(before, nullptr);
      const FormList new_list = WithStatuses(after, &rng);
      auto compare = [&](Form form, bool shuffled) {
        return CompareBytes(FormBytes(old_list, form, rng, shuffled),
                            FormBytes(new_list, form, rng, shuffled), shuffled);
      };
      const Compared point = compare(Form::kPointClosed, false);
      const Compared status = compare(Form::kStatusKeywords, false);
      const Compared standard = compare(Form::kStandard, false);
      const Compared standard_shuffled = compare(Form::kStandard, true);
      SCOPED_TRACE(std::string(round.name) + " seed " + std::to_string(seed));
      EXPECT_EQ(Changes(status.report), Changes(point.report));
      ExpectSameCounts(status, point);
      EXPECT_EQ(standard.report, point.report);
      ExpectSameCounts(standard, point);
      EXPECT_EQ(standard_shuffled.report, point.report);
      ExpectSameCounts(standard_shuffled, point);
    }
  }
}

}  // namespace
}  // namespace quill
