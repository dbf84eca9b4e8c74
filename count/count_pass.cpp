#include "count/count_pass.h"

#include "pointlist/boss_line.h"
#include "pointlist/line_kind.h"
#include "pointlist/point_fields.h"
#include "pointlist/sysop_name.h"

namespace quill {
namespace {

// The net of the lines in front of the first Boss line.
constexpr std::string_view kStartNet = "9999";

// A Boss line: one more node, and a new block when its net is not the
// block's.
void CountBossLine(LineCounter& counter, std::string_view line) {
  ++counter.counts.nodes;
  const std::string_view net = NetText(line);
  if (net == counter.current_net.view() && !counter.net_unknown) return;
  if (counter.block_end != nullptr) {
    counter.block_end(counter.block_sink, counter);
  }
  counter.net_unknown = false;
  Assign(counter.current_net, net);
  ResetSeenNames(*counter.seen);
}

// A point line that counts as a point: a real point when its sysop name is
// new in the block and no NOTPOINT name.
void CountPoint(LineCounter& counter, std::string_view line) {
  ++counter.counts.points;
  const NameKey name = SysopNameKey(line);
  const uint64_t hash = NameKeyHash(name);
  // A NOTPOINT name that enters the set changes no count: it is found
  // there afterwards and counts nothing either way. A name found in the
  // set passes the NOTPOINT names without a look.
  if (!FindOrAddKey(*counter.seen, name, hash) &&
      !HasKey(counter.not_points, name, hash)) {
    ++counter.counts.real_points;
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

void CountLine(LineCounter& counter, std::string_view line) {
  // Comments, empty lines and the point lines that are no points here (of
  // another keyword, not beginning with 'P') count nothing.
  if (IsBossLine(line)) {
    CountBossLine(counter, line);
  } else if (CountsAsPoint(line)) {
    CountPoint(counter, line);
  }
}

PassCounter::PassCounter(const ListCounting& counting) : count(counting.count) {
  if (!count) return;
  if (counting.not_points != nullptr) {
    StartCounting(counter, *counting.not_points, seen);
  } else {
    StartCounting(counter, {}, seen);
  }
}

void RestartCounting(LineCounter& counter) {
  counter.counts = {};
  Assign(counter.current_net, kStartNet);
  counter.net_unknown = false;
  counter.seen->refused = false;
  ResetSeenNames(*counter.seen);
}

}  // namespace quill
