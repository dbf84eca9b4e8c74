// The counting pass: nodes, points and real points of one pointlist.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string_view>
#include <vector>

#include "count/seen_names.h"
#include "platform/fixed_str.h"
#include "platform/text_file.h"

namespace quill {

// What one pass over a list found.
struct ListCounts {
  int64_t nodes = 0;        // Boss lines
  int64_t points = 0;       // point lines counted as points (CountsAsPoint)
  int64_t real_points = 0;  // distinct sysop names per net block
  // The memory for the names was refused: the counts are not the list's.
  bool out_of_memory = false;
};

// Counts the lines of `list` from where it stands to its end, or until
// `stop` is asked to stop or the memory for the names is refused (the
// counts are then partial; out_of_memory tells the second). `not_points` holds
// the NOTPOINT names, upper-cased and cut to 30 bytes; `seen` is working
// space.
ListCounts CountPointlist(TextFile& list, const std::vector<Str30>& not_points,
                          SeenNames& seen, std::stop_token stop = {});

// The counting of one list line by line, as another reader takes its lines
// (a FIFO or a device, which cannot be read a second time).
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
};

// Makes `counter` count a list from its first line; it keeps its own copy
// of `not_points`.
void StartCounting(LineCounter& counter, const std::vector<Str30>& not_points,
                   SeenNames& seen);

// Counts one line of the list. Its signature is a LineHook's, so that
// WatchLines can hand it every line a reader takes.
void CountLine(void* counter, const Str255& line);

// Makes `counter` count again from a list's first line, as StartCounting
// does, keeping its NOTPOINT names and its `block_end`.
void RestartCounting(LineCounter& counter);

// CountPointlist with a counter made ready by StartCounting or
// RestartCounting: counts the lines of `list` from where it stands.
ListCounts CountLines(TextFile& list, LineCounter& counter,
                      std::stop_token stop = {});

// What `counter` has counted so far, out_of_memory included.
ListCounts CountsOf(const LineCounter& counter);

}  // namespace quill
