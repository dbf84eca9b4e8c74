/*
 * Turns a run's counters into one line of the statistics file and such a line back into a record.
 * Writing goes from MakeStatRecord through StatRecordText to AppendRecord; reading cuts off the
 * date text at the first mark and then lets TakeStatCount eat one count at a time. Both directions
 * walk kStatFieldMarks in StatField order, so reordering either one changes the file format.
 */
#include "report/stat_record.h"

#include "platform/numbers.h"
#include "platform/record_append.h"

namespace quill {

bool IsStatFieldMark(char c) {
  for (char mark : kStatFieldMarks) {
    if (c == mark) return true;
  }
  return false;
}

CountEnd TakeStatCount(std::string_view& text, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  size_t first_digit = i;
  // The most the magnitude may be: 2^63 for a negative count, one less for
  // any other.
  const uint64_t most = uint64_t{1} << 63;
  uint64_t magnitude = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    const auto digit = static_cast<uint64_t>(text[i] - '0');
    // Tested before multiplying, so the magnitude never passes 2^63 and cannot wrap: after
    // 922337203685477580 a digit 8 is accepted (limit 922337203685477580), a 9 is not (limit
    // 922337203685477579).
    if (magnitude > (most - digit) / 10) return CountEnd::kTooLarge;
    magnitude = magnitude * 10 + digit;
    ++i;
  }
  // Empty text and a lone '-' both end here.
  if (i == first_digit) return CountEnd::kNotANumber;
  if (magnitude > (negative ? most : most - 1)) return CountEnd::kTooLarge;
  // Negating while still unsigned lets 2^63 become INT64_MIN without a signed overflow.
  value = negative ? static_cast<int64_t>(0 - magnitude)
                   : static_cast<int64_t>(magnitude);
  text.remove_prefix(i);
  return CountEnd::kRead;
}

Str255 StatRecordText(const StatRecord& record) {
  // At most 30 date bytes, nine marks with counts of up to 20 bytes, CR LF.
  static_assert(30 + kStatFieldCount * 21 + 2 <= Str255::kCapacity);
  Str255 text = MakeStr(record.date_text.view());
  for (int field = 0; field < kStatFieldCount; ++field) {
    Append(text, std::string_view(&kStatFieldMarks[field], 1));
    Append(text, IntegerText(record.values[field]).view());
  }
  Append(text, "\r\n");
  return text;
}

StatRecord MakeStatRecord(std::string_view date_text,
                          const RunCounters& counters) {
  StatRecord record;
  Assign(record.date_text, date_text);
  record.values[kStatNodesOld] = counters.nodes_old;
  record.values[kStatNodesNew] = counters.nodes_new;
  record.values[kStatPointsOld] = counters.points_old;
  record.values[kStatPointsNew] = counters.points_new;
  record.values[kStatDeleted] = counters.deleted_count;
  record.values[kStatNew] = counters.new_count;
  record.values[kStatRealPointsOld] = counters.real_points_old;
  record.values[kStatRealPointsNew] = counters.real_points_new;
  record.values[kStatChanged] = counters.changed_count;
  return record;
}

int32_t AppendStatRecord(FileSystem& files, int stat_handle,
                         std::string_view date_text,
                         const RunCounters& counters, OnRecordIn on_in,
                         bool* given_back) {
  return AppendRecord(
      files, stat_handle,
      StatRecordText(MakeStatRecord(date_text, counters)).view(), on_in,
      given_back);
}

bool ParseStatRecord(std::string_view line, StatRecord& record) {
  size_t date_end = 0;
  while (date_end < line.size() && !IsStatFieldMark(line[date_end])) ++date_end;
  // In a line without marks the date runs to the line's end; if short enough it passes here, and
  // the loop below refuses the empty rest.
  if (date_end == 0 || date_end > static_cast<size_t>(Str30::kCapacity)) {
    return false;
  }
  // Filled apart from `record`, so a refused line leaves the caller's record as it was.
  StatRecord parsed;
  Assign(parsed.date_text, line.substr(0, date_end));
  std::string_view rest = line.substr(date_end);
  for (int field = 0; field < kStatFieldCount; ++field) {
    if (rest.empty() || rest[0] != kStatFieldMarks[field]) return false;
    rest.remove_prefix(1);
    if (TakeStatCount(rest, parsed.values[field]) != CountEnd::kRead) {
      return false;
    }
  }
  if (!rest.empty()) return false;
  record = parsed;
  return true;
}

}  // namespace quill
