#include "count/count_pass.h"

#include "pointlist/boss_line.h"
#include "pointlist/line_kind.h"
#include "pointlist/point_fields.h"
#include "pointlist/sysop_name.h"

namespace quill {
namespace {

// The net of the lines in front of the first Boss line.
constexpr std::string_view kStartNet = "9999";

// Looks up the name of a point line: a real point when it is new in the
// block and no NOTPOINT name.
void LookUp(LineCounter& counter, const NameInFlight& point) {
  // A NOTPOINT name that enters the set changes no count: it is found
  // there afterwards and counts nothing either way. A name found in the
  // set passes the NOTPOINT names without a look.
  if (!FindOrAddKey(*counter.seen, point.name, point.hash) &&
      !HasKey(counter.not_points, point.name, point.hash)) {
    ++counter.counts.real_points;
  }
}

// A Boss line: one more node, and a new block when its net is not the
// block's.
void CountBossLine(LineCounter& counter, std::string_view line) {
  LandNames(counter);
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

// A point line that counts as a point: its name takes off, and the one
// that took off kNamesInFlight point lines before lands in its place.
void CountPoint(LineCounter& counter, std::string_view line) {
  ++counter.counts.points;
  NameInFlight point;
  point.name = SysopNameKey(line);
  point.hash = NameKeyHash(point.name);
  PrefetchSeenName(*counter.seen, point.hash);
  PrefetchSeenName(counter.not_points, point.hash);
  if (counter.names_in_flight == kNamesInFlight) {
    NameInFlight& oldest = counter.in_flight[counter.first_in_flight];
    LookUp(counter, oldest);
    oldest = point;
    counter.first_in_flight = (counter.first_in_flight + 1) % kNamesInFlight;
    return;
  }
  const int at =
      (counter.first_in_flight + counter.names_in_flight) % kNamesInFlight;
  counter.in_flight[at] = point;
  ++counter.names_in_flight;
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

void LandNames(LineCounter& counter) {
  for (; counter.names_in_flight > 0; --counter.names_in_flight) {
    LookUp(counter, counter.in_flight[counter.first_in_flight]);
    counter.first_in_flight = (counter.first_in_flight + 1) % kNamesInFlight;
  }
  counter.first_in_flight = 0;
}

ListCounts CountsOf(LineCounter& counter) {
  LandNames(counter);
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
  counter.first_in_flight = 0;
  counter.names_in_flight = 0;
  Assign(counter.current_net, kStartNet);
  counter.net_unknown = false;
  counter.seen->refused = false;
  ResetSeenNames(*counter.seen);
}

}  // namespace quill
