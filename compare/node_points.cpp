#include "compare/node_points.h"

#include <bit>
#include <cstddef>

namespace quill {
namespace {

// Room for the points of an ordinary node without growing: 12 KiB.
constexpr size_t kFirstSlots = 1024;

// Gives `points` `size` empty slots, a power of two.
void Allocate(NodePoints& points, size_t size) {
  points.slots.assign(size, NodePoints::Slot{});
  points.shift = 32 - std::countr_zero(static_cast<uint64_t>(size));
}

}  // namespace

void StartNodePoints(NodePoints& points) {
  Allocate(points, kFirstSlots);
  points.generation = 1;
  points.count = 0;
}

void NextNode(NodePoints& points) {
  points.count = 0;
  if (++points.generation != 0) return;
  // After four billion nodes the generations begin again.
  for (NodePoints::Slot& slot : points.slots) slot.generation = 0;
  points.generation = 1;
}

int32_t FirstLineOf(const NodePoints& points, int32_t number) {
  if (points.slots.empty()) return 0;
  const NodePoints::Slot& slot = points.slots[SlotOf(points, number)];
  return slot.generation == points.generation ? slot.line : 0;
}

void GrowNodePoints(NodePoints& points) {
  std::vector<NodePoints::Slot> old;
  old.swap(points.slots);
  const uint32_t generation = points.generation;
  Allocate(points, old.empty() ? kFirstSlots : old.size() * 2);
  points.generation = 1;
  points.count = 0;
  for (const NodePoints::Slot& slot : old) {
    if (slot.generation != generation) continue;
    points.slots[SlotOf(points, slot.number)] = {slot.number, slot.line, 1};
    ++points.count;
  }
}

}  // namespace quill
