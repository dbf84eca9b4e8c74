/*
 * Turns the records into rows of finished text cells, measures them, and only then writes them
 * out. Two passes are needed because a column's width depends on its longest cell, which may stand
 * in the last row. The header is an ordinary first row, so it is measured and padded like the
 * rest.
 */
#include "stats/table.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quill {
namespace {

constexpr int kColumns = 8;

// Column headers; the first column stands left, the others right.
constexpr const char* kHeaders[kColumns] = {
    "date",    "nodes", "points",  "real points",
    "deleted", "new",   "changed", "points +/-"};

using Row = std::array<std::string, kColumns>;

// Both counts form one cell, so it is the pair that is aligned right, not the slashes.
std::string OldNew(const StatRecord& record, StatField old_field,
                   StatField new_field) {
  return std::to_string(record.values[old_field]) + "/" +
         std::to_string(record.values[new_field]);
}

// The change of the new list's points against the record before.
std::string PointsChange(const StatRecord* before, const StatRecord& record) {
  if (before == nullptr) return "-";
  // The difference of two 64-bit counts, as a sign and a magnitude that
  // cannot overflow.
  const int64_t now = record.values[kStatPointsNew];
  const int64_t then = before->values[kStatPointsNew];
  const bool fewer = now < then;
  // Unsigned subtraction of the smaller from the larger gives the exact distance even where the
  // signed one would overflow: INT64_MAX against INT64_MIN gives 18446744073709551615.
  const uint64_t magnitude =
      fewer ? static_cast<uint64_t>(then) - static_cast<uint64_t>(now)
            : static_cast<uint64_t>(now) - static_cast<uint64_t>(then);
  std::string text = std::to_string(magnitude);
  if (magnitude != 0) text.insert(0, 1, fewer ? '-' : '+');
  return text;
}

// The cells must keep the order of kHeaders, since only their position ties them to a heading.
Row MakeRow(const StatRecord* before, const StatRecord& record) {
  return {std::string(record.date_text.view()),
          OldNew(record, kStatNodesOld, kStatNodesNew),
          OldNew(record, kStatPointsOld, kStatPointsNew),
          OldNew(record, kStatRealPointsOld, kStatRealPointsNew),
          std::to_string(record.values[kStatDeleted]),
          std::to_string(record.values[kStatNew]),
          std::to_string(record.values[kStatChanged]),
          PointsChange(before, record)};
}

void AppendRow(const Row& row, const std::array<size_t, kColumns>& widths,
               std::string& out) {
  for (int column = 0; column < kColumns; ++column) {
    const std::string& cell = row[column];
    // Each width must be at least the cell's size, or the unsigned difference wraps to a huge
    // padding. FormatStatTable ensures this by measuring the same rows it prints.
    const std::string padding(widths[column] - cell.size(), ' ');
    if (column == 0) {
      out += cell + padding;
    } else {
      out += "  " + padding + cell;
    }
  }
  out += '\n';
}

}  // namespace

std::string FormatStatTable(const std::vector<StatRecord>& records) {
  std::vector<Row> rows;
  rows.reserve(records.size() + 1);
  Row header;
  for (int column = 0; column < kColumns; ++column) {
    header[column] = kHeaders[column];
  }
  rows.push_back(header);
  for (size_t i = 0; i < records.size(); ++i) {
    // The change is taken against the preceding element, so its sign is right only for records
    // passed oldest first.
    rows.push_back(MakeRow(i == 0 ? nullptr : &records[i - 1], records[i]));
  }
  std::array<size_t, kColumns> widths = {};
  for (const Row& row : rows) {
    for (int column = 0; column < kColumns; ++column) {
      widths[column] = std::max(widths[column], row[column].size());
    }
  }
  std::string out;
  for (const Row& row : rows) AppendRow(row, widths, out);
  return out;
}

}  // namespace quill
