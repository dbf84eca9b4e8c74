// The point numbers one node of a list has had so far, each with the line
// it was first met on, so that a number listed twice is found wherever in
// the node it stands. An open-addressing table sized to the node: a lookup
// or an addition is one hash and a probe or two, and the next node starts
// at once by a new generation, however many points the last one had.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quill {

// The numbers of the current node.
struct NodePoints {
  struct Slot {
    int32_t number = 0;
    int32_t line = 0;         // the first line with `number`, from 1
    uint32_t generation = 0;  // the slot is in use in this generation
  };
  std::vector<Slot> slots;  // a power of two of them, once started
  int shift = 32;           // 32 less the log2 of the slots' count
  uint32_t generation = 1;  // the current node's
  int32_t count = 0;        // numbers of the current node
};

// Makes `points` ready for the first node (its one allocation until a node
// has more than a few hundred points).
void StartNodePoints(NodePoints& points);

// Forgets every number: the next node begins.
void NextNode(NodePoints& points);

// The line `number` was first met on in the current node; 0 when it has
// not been met.
int32_t FirstLineOf(const NodePoints& points, int32_t number);

// Grows the table for one more number; AddPoint's rare step.
void GrowNodePoints(NodePoints& points);

// The slot where `number` is, or the free one where it would go.
inline uint32_t SlotOf(const NodePoints& points, int32_t number) {
  const auto mask = static_cast<uint32_t>(points.slots.size() - 1);
  // Fibonacci hashing: the product's top bits, so that a run of numbers
  // spreads over the table.
  uint32_t at = (static_cast<uint32_t>(number) * 0x9E3779B1u) >> points.shift;
  for (;;) {
    const NodePoints::Slot& slot = points.slots[at];
    if (slot.generation != points.generation || slot.number == number) {
      return at;
    }
    at = (at + 1) & mask;
  }
}

// Records `number`, not yet met in the current node, as met on `line`.
inline void AddPoint(NodePoints& points, int32_t number, int32_t line) {
  if (static_cast<size_t>(points.count + 1) * 2 > points.slots.size()) {
    GrowNodePoints(points);
  }
  NodePoints::Slot& slot = points.slots[SlotOf(points, number)];
  slot = {number, line, points.generation};
  ++points.count;
}

}  // namespace quill
