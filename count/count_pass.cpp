#include "count/count_pass.h"

#include <cstdint>

#include "pointlist/boss_line.h"
#include "pointlist/line_kind.h"
#include "pointlist/point_fields.h"
#include "pointlist/sysop_name.h"

namespace quill {
namespace {

// The net of the lines in front of the first Boss line.
constexpr std::string_view kStartNet = "9999";

// How many lines are counted between two looks at a stop request.
constexpr uint32_t kLinesBetweenStopChecks = 256;

// How many lines are read ahead of the one counted.
constexpr int kReadAhead = 8;

// A line read ahead of its counting; for a point line, the key of
// its sysop name and the key's hash.
struct AheadLine {
  Str255 line;
  NameKey name;
  uint64_t hash = 0;
};

// Takes the sysop name of the point line in `ahead` and asks for its slots
// in the block's names and among the NOTPOINT names.
void TakeName(const LineCounter& counter, AheadLine& ahead) {
  ahead.name = SysopNameKey(ahead.line);
  ahead.hash = NameKeyHash(ahead.name);
  PrefetchSeenName(*counter.seen, ahead.hash);
  PrefetchSeenName(counter.not_points, ahead.hash);
}

// Reads the next line of `list` into `ahead` and, for a point line, takes its
// name.
void ReadAhead(TextFile& list, const LineCounter& counter, AheadLine& ahead) {
  ReadLine(list, ahead.line);
  if (CountsAsPoint(ahead.line.view())) TakeName(counter, ahead);
}

// Counts one line whose name, for a point line, is taken.
void CountAheadLine(LineCounter& counter, const AheadLine& current) {
  const Str255& line = current.line;
  // Comments, empty lines and the point lines that are no points here (of
  // another keyword, not beginning with 'P') count nothing.
  if (IsBossLine(line.view())) {
    ++counter.counts.nodes;
    std::string_view net = NetText(line.view());
    if (net != counter.current_net.view() || counter.net_unknown) {
      if (counter.block_end != nullptr) {
        counter.block_end(counter.block_sink, counter);
      }
      counter.net_unknown = false;
      Assign(counter.current_net, net);
      ResetSeenNames(*counter.seen);
    }
  } else if (CountsAsPoint(line.view())) {
    ++counter.counts.points;
    // A NOTPOINT name that enters the set changes no count: it is found
    // there afterwards and counts nothing either way. A name found in the
    // set passes the NOTPOINT names without a look.
    if (!FindOrAddKey(*counter.seen, current.name, current.hash) &&
        !HasKey(counter.not_points, current.name, current.hash)) {
      ++counter.counts.real_points;
    }
  }
}

}  // namespace

void StartCounting(LineCounter& counter, const std::vector<Str30>& not_points,
                   SeenNames& seen) {
  // Without NOTPOINT names the set takes no table: a lookup in it finds
  // nothing.
  counter.not_points = {};
  for (const Str30& name : not_points) {
    FindOrAddName(counter.not_points, name.view());
  }
  counter.seen = &seen;
  RestartCounting(counter);
}

ListCounts CountsOf(const LineCounter& counter) {
  ListCounts counts = counter.counts;
  counts.out_of_memory = counter.seen->refused || counter.not_points.refused;
  return counts;
}

void CountLine(void* counter, const Str255& line) {
  auto& lines = *static_cast<LineCounter*>(counter);
  AheadLine current;
  current.line = line;
  if (CountsAsPoint(line.view())) TakeName(lines, current);
  CountAheadLine(lines, current);
}

void RestartCounting(LineCounter& counter) {
  counter.counts = {};
  Assign(counter.current_net, kStartNet);
  counter.net_unknown = false;
  counter.seen->refused = false;
  ResetSeenNames(*counter.seen);
}

ListCounts CountPointlist(TextFile& list, const std::vector<Str30>& not_points,
                          SeenNames& seen, std::stop_token stop) {
  LineCounter counter;
  StartCounting(counter, not_points, seen);
  return CountLines(list, counter, stop);
}

ListCounts CountLines(TextFile& list, LineCounter& counter,
                      std::stop_token stop) {
  SeenNames& seen = *counter.seen;
  // Each line is read a few lines before it is counted, so that the slot of
  // its sysop name is on its way into the cache while the lines before it
  // count. The reads and end tests come in the same order as without.
  AheadLine ahead[kReadAhead];
  int at = 0;       // the next line to count
  int pending = 0;  // lines read and not yet counted
  bool more = true;
  for (uint32_t lines = 1;; ++lines) {
    // A stop asked for, or memory refused, is seen within a few hundred
    // lines.
    if (lines % kLinesBetweenStopChecks == 0 &&
        (stop.stop_requested() || seen.refused || counter.not_points.refused)) {
      break;
    }
    while (more && pending < kReadAhead) {
      more = !AtEndOfFile(list);
      if (more) {
        ReadAhead(list, counter, ahead[(at + pending++) % kReadAhead]);
      }
    }
    if (pending == 0) break;
    const AheadLine& current = ahead[at];
    at = (at + 1) % kReadAhead;
    --pending;
    CountAheadLine(counter, current);
  }
  return CountsOf(counter);
}

}  // namespace quill
