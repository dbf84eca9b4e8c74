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

#include "testing/list_files.h"
#include "testing/pointlists.h"

namespace quill {
namespace {

// A point as the forms share it: its status (none, or a status keyword)
// and the fields after the keyword, the number first.
struct FormPoint {
  std::string status;
  std::string fields;
};

struct FormNode {
  std::string boss;
  std::vector<FormPoint> points;
};

using FormList = std::vector<FormNode>;

const char* const kStatuses[] = {"", "Pvt", "Hold", "Down"};

// The status of a point, drawn from its line so that an unchanged point
// keeps it.
std::string StatusOf(const std::string& boss, const std::string& fields) {
  const size_t hash = std::hash<std::string>{}(boss + fields);
  return hash % 3 == 0 ? kStatuses[1 + hash / 3 % 3] : "";
}

// The list with a status for each point; `flip` now and then changes only
// the status of a point.
FormList WithStatuses(const TestList& list, std::mt19937* flip) {
  FormList out;
  for (const TestNode& node : list) {
    FormNode form{node.boss, {}};
    for (const TestPoint& point : node.points) {
      FormPoint p{StatusOf(node.boss, point.line.substr(6)),
                  point.line.substr(6)};
      if (flip != nullptr && Draw(*flip, 0, 7) == 0) {
        p.status = kStatuses[Draw(*flip, 0, 3)];
      }
      form.points.push_back(p);
    }
    out.push_back(form);
  }
  return out;
}

enum class Form : uint8_t { kPointClosed, kStatusKeywords, kStandard };

// A status where the form has no keyword for it: one more field at the end.
std::string StatusFlag(const FormPoint& p) {
  return p.status.empty() ? "" : ",S_" + p.status;
}

std::string LineOf(const FormPoint& p, Form form) {
  switch (form) {
    case Form::kPointClosed:
      return "Point," + p.fields + StatusFlag(p);
    case Form::kStatusKeywords:
      return (p.status.empty() ? "Point" : p.status) + "," + p.fields;
    case Form::kStandard:
      return "," + p.fields + StatusFlag(p);
  }
  return {};
}

// The list's bytes in `form`; with `shuffle`, its blocks and their points
// in a random order.
std::string FormBytes(FormList list, Form form, std::mt19937& rng,
                      bool shuffle) {
  if (shuffle) {
    std::shuffle(list.begin(), list.end(), rng);
    for (FormNode& node : list) {
      std::shuffle(node.points.begin(), node.points.end(), rng);
    }
  }
  std::string bytes = ";A test pointlist\r\n";
  for (const FormNode& node : list) {
    bytes += node.boss + "\r\n";
    for (const FormPoint& point : node.points) {
      if (form != Form::kStandard && Draw(rng, 0, 9) == 0) {
        bytes += ";Point remark\r\n";
      }
      bytes += LineOf(point, form) + "\r\n";
    }
    const bool closed = form == Form::kPointClosed ||
                        (form == Form::kStatusKeywords && Draw(rng, 0, 1) == 0);
    if (closed) bytes += ";\r\n";
  }
  return bytes;
}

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
