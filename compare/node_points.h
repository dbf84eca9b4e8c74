// The point numbers one node of a list has had so far, each with the line
// it was first met on, so that a number listed twice is found wherever in
// the node it stands. While the node's numbers ascend, as in every sorted
// list, they are only appended to a run, and a lookup is a binary search;
// numbers that only descend, as in a list kept in reverse, are a run too;
// the first number out of order moves the node into an open-addressing
// table sized to it, where a lookup or an addition is one hash and a probe
// or two. The next node starts at once, however many points the last had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quill {

// The numbers of the current node.
struct NodePoints {
  struct Entry {
    int32_t number = 0;
    int32_t line = 0;  // the first line with `number`, from 1
  };
  struct Slot {
    int32_t number = 0;
    int32_t line = 0;
    uint32_t generation = 0;  // the slot is in use in this generation
  };
  // While `ascending`: the node's numbers in file order, each greater than
  // the one before it, or, once `descending`, each smaller.
  std::vector<Entry> run;
  size_t run_count = 0;
  size_t run_room = 0;  // the run's size while it ascends, else 0
  bool ascending = true;
  bool descending = false;  // the run goes down (AddDescendingPoint)
  // Once not `ascending`: every number of the node.
  std::vector<Slot> slots;  // a power of two of them, once used
  int shift = 32;           // 32 less the log2 of the slots' count
  uint32_t generation = 1;  // the current node's
  int32_t count = 0;        // numbers of the current node in the table
};

// Makes `points` ready for the first node (its one allocation until a node
// has more than about a thousand points).
void StartNodePoints(NodePoints& points);

// Forgets every number: the next node begins.
void NextNode(NodePoints& points);

// The line `number` was first met on in the current node; 0 when it has
// not been met.
int32_t FirstLineOf(const NodePoints& points, int32_t number);

// Records `number`, not yet met in the current node, as met on `line`; the
// number may stand anywhere in the node's order.
void AddPoint(NodePoints& points, int32_t number, int32_t line);

// AddDescendingPoint for the rare steps: a run of one that turns down, a
// run that is full, a node no longer a run.
void AddDescendingPointRarely(NodePoints& points, int32_t number, int32_t line);

// AddPoint of a number smaller than every number the node has had, which
// has had one at least: the step of a node whose points are kept in
// reverse, which then stays a run.
inline void AddDescendingPoint(NodePoints& points, int32_t number,
                               int32_t line) {
  if (points.ascending && points.descending &&
      points.run_count < points.run.size()) {
    points.run[points.run_count++] = {number, line};
    return;
  }
  AddDescendingPointRarely(points, number, line);
}

// AddPoint of a number greater than every number the node has had: the
// step of every point line of a sorted list.
inline void AddAscendingPoint(NodePoints& points, int32_t number,
                              int32_t line) {
  if (points.run_count < points.run_room) {
    points.run[points.run_count++] = {number, line};
    return;
  }
  // The rare steps: a run that is full, or a node no longer ascending.
  AddPoint(points, number, line);
}

}  // namespace quill
