#include "compare/node_points.h"

#include <algorithm>
#include <bit>

namespace quill {
namespace {

// Room for the points of an ordinary node without growing: 8 KiB.
constexpr size_t kFirstRun = 1024;

// Gives `points` `size` empty slots, a power of two.
void Allocate(NodePoints& points, size_t size) {
  points.slots.assign(size, NodePoints::Slot{});
  points.shift = 32 - std::countr_zero(static_cast<uint64_t>(size));
  points.generation = 1;
  points.count = 0;
}

// The slot where `number` is, or the free one where it would go.
uint32_t SlotOf(const NodePoints& points, int32_t number) {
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

// Puts `number` into the table, growing it to keep it at most half full.
void PutInTable(NodePoints& points, int32_t number, int32_t line) {
  if (static_cast<size_t>(points.count + 1) * 2 > points.slots.size()) {
    std::vector<NodePoints::Slot> old;
    old.swap(points.slots);
    const uint32_t generation = points.generation;
    Allocate(points, std::max(kFirstRun * 2, old.size() * 2));
    for (const NodePoints::Slot& slot : old) {
      if (slot.generation == generation) {
        PutInTable(points, slot.number, slot.line);
      }
    }
  }
  points.slots[SlotOf(points, number)] = {number, line, points.generation};
  ++points.count;
}

// Appends to the run, which grows when it is full.
void AppendToRun(NodePoints& points, int32_t number, int32_t line) {
  if (points.run_count == points.run.size()) {
    points.run.resize(std::max(kFirstRun, points.run.size() * 2));
  }
  points.run[points.run_count++] = {number, line};
}

}  // namespace

void StartNodePoints(NodePoints& points) {
  points.run.assign(kFirstRun, NodePoints::Entry{});
  points.run_count = 0;
  points.run_room = kFirstRun;
  points.ascending = true;
  points.slots.clear();
  points.count = 0;
}

void NextNode(NodePoints& points) {
  points.run_count = 0;
  if (points.ascending && !points.descending) return;
  points.descending = false;
  points.run_room = points.run.size();
  if (points.ascending) return;
  points.ascending = true;
  points.run_room = points.run.size();
  points.count = 0;
  if (++points.generation != 0) return;
  // After four billion nodes the generations begin again.
  for (NodePoints::Slot& slot : points.slots) slot.generation = 0;
  points.generation = 1;
}

int32_t FirstLineOf(const NodePoints& points, int32_t number) {
  if (points.ascending) {
    const auto end =
        points.run.begin() + static_cast<ptrdiff_t>(points.run_count);
    const auto at =
        points.descending
            ? std::lower_bound(points.run.begin(), end, number,
                               [](const NodePoints::Entry& e, int32_t n) {
                                 return e.number > n;
                               })
            : std::lower_bound(points.run.begin(), end, number,
                               [](const NodePoints::Entry& e, int32_t n) {
                                 return e.number < n;
                               });
    return at != end && at->number == number ? at->line : 0;
  }
  const NodePoints::Slot& slot = points.slots[SlotOf(points, number)];
  return slot.generation == points.generation ? slot.line : 0;
}

void AddPoint(NodePoints& points, int32_t number, int32_t line) {
  const bool in_order =
      points.run_count == 0 || number > points.run[points.run_count - 1].number;
  if (points.ascending && !points.descending && in_order) {
    AppendToRun(points, number, line);
    points.run_room = points.run.size();
    return;
  }
  if (points.ascending) {
    // The first number out of order: the node's numbers move to the table.
    points.ascending = false;
    points.run_room = 0;
    if (points.slots.empty()) Allocate(points, kFirstRun * 2);
    for (size_t i = 0; i < points.run_count; ++i) {
      PutInTable(points, points.run[i].number, points.run[i].line);
    }
  }
  PutInTable(points, number, line);
}

void AddDescendingPointRarely(NodePoints& points, int32_t number,
                              int32_t line) {
  // A run of one number goes down from its second on.
  if (points.ascending && points.run_count == 1 && !points.descending) {
    points.descending = true;
    points.run_room = 0;
  }
  if (points.ascending && points.descending) {
    AppendToRun(points, number, line);
    return;
  }
  AddPoint(points, number, line);
}

}  // namespace quill
