#include "stats/csv.h"

#include <string_view>

#include "stats/field_names.h"

namespace quill {
namespace {

// The counts in the order of the columns: the lists first, then the
// changes, as the report's totals have them.
constexpr StatField kColumnOrder[kStatFieldCount] = {
    kStatNodesOld,  kStatNodesNew,      kStatPointsOld,
    kStatPointsNew, kStatRealPointsOld, kStatRealPointsNew,
    kStatDeleted,   kStatNew,           kStatChanged};

void AppendField(std::string_view text, std::string& out) {
  if (text.find_first_of(",\"") == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string FormatStatCsv(const std::vector<StatRecord>& records) {
  std::string out = "date";
  for (StatField field : kColumnOrder) {
    out += ',';
    out += kStatFieldNames[field];
  }
  out += '\n';
  for (const StatRecord& record : records) {
    AppendField(record.date_text.view(), out);
    for (StatField field : kColumnOrder) {
      out += ',';
      out += std::to_string(record.values[field]);
    }
    out += '\n';
  }
  return out;
}

}  // namespace quill
