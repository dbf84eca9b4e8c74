// The counting pass: nodes, points and real points of one pointlist.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "count/seen_names.h"
#include "platform/fixed_str.h"

namespace quill {

// What one pass over a list found.
struct ListCounts {
  int64_t nodes = 0;        // Boss lines
  int64_t points = 0;       // point lines counted as points (CountsAsPoint)
  int64_t real_points = 0;  // distinct sysop names per net block
  // The memory for the names was refused: the counts are not the list's.
  bool out_of_memory = false;
};

// How many point lines wait for their names to be looked up: the slot of a
// name is asked of the cache when its line is counted and looked at only
// that many point lines later, so that the lines between hide the wait.
inline constexpr int kNamesInFlight = 8;

// A point line's name waiting to be looked up: its key and the key's hash.
struct NameInFlight {
  NameKey name;
  uint64_t hash = 0;
};

// The counting of one list line by line, as the pass that reads the list
// takes its lines.
struct LineCounter {
  ListCounts counts;
  Str255 current_net;         // the current net block
  SeenNames not_points;       // the NOTPOINT names, as a set
  SeenNames* seen = nullptr;  // working space
  // The lines counted first belong to a block of a net not known: the
  // first Boss line begins a block of its own, whatever its net.
  bool net_unknown = false;
  // Called with `block_sink` when a block ends at a Boss line of another
  // net, before the set of its names is emptied; null for none.
  void (*block_end)(void* sink, LineCounter& counter) = nullptr;
  void* block_sink = nullptr;
  // The names of the block's last point lines, not yet looked up; a Boss
  // line, and every look at the counts, looks them up first.
  NameInFlight in_flight[kNamesInFlight];
  int first_in_flight = 0;
  int names_in_flight = 0;
};

// Makes `counter` count a list from its first line; it keeps its own copy
// of `not_points`, the NOTPOINT names, upper-cased and cut to 30 bytes;
// `seen` is working space.
void StartCounting(LineCounter& counter, const std::vector<Str30>& not_points,
                   SeenNames& seen);

// Counts one line of the list, as a read gives it: at most 255 bytes, no
// line end.
void CountLine(LineCounter& counter, std::string_view line);

// Makes `counter` count again from a list's first line, as StartCounting
// does, keeping its NOTPOINT names and its `block_end`.
void RestartCounting(LineCounter& counter);

// Looks up the names still in flight, so that the block's set holds every
// name counted.
void LandNames(LineCounter& counter);

// What `counter` has counted so far, out_of_memory included; the names in
// flight are landed first.
ListCounts CountsOf(LineCounter& counter);

// Whether a pass that reads a list counts it as it goes, and with which
// NOTPOINT names (upper-cased, cut to 30 bytes; null for none). A pass over
// lines already counted (an edition read into another order) counts none.
struct ListCounting {
  bool count = true;
  const std::vector<Str30>* not_points = nullptr;
};

// The counter of one pass over a list, with its working space, made ready
// as `counting` says.
struct PassCounter {
  explicit PassCounter(const ListCounting& counting);
  PassCounter(const PassCounter&) = delete;
  PassCounter& operator=(const PassCounter&) = delete;
  // The counter to hand each line, or null when the pass counts none.
  LineCounter* get() { return count ? &counter : nullptr; }
  // What it counted; nothing when it counts none.
  ListCounts Counts() { return count ? CountsOf(counter) : ListCounts{}; }

  bool count;
  SeenNames seen;
  LineCounter counter;
};

}  // namespace quill
