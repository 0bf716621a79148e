// The unsettled cells of a search, the most active first: a binary max-heap over an activity per
// cell, from which the search takes its next guess. A cell's activity grows each time it takes
// part in a conflict, by an increment that itself grows after every conflict, so that recent
// conflicts weigh more than old ones.
#ifndef KELVO_SOLVE_ACTIVITY_HEAP_H_
#define KELVO_SOLVE_ACTIVITY_HEAP_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv::solve {

template <std::size_t Capacity>
class ActivityHeap {
  // Entries and positions are 16 bits wide, and the position Capacity means "not in the heap".
  static_assert(Capacity < 0xFFFF);

 public:
  // Starts over with the items 0 .. count - 1, all in the heap, all of activity 0.
  void reset(std::uint32_t count) {
    count_ = count;
    increment_ = 1;
    size_ = 0;
    for (std::uint32_t item = 0; item < count; ++item) {
      activity_[item] = 0;
      position_[item] = kAbsent;
      insert(item);
    }
  }

  bool empty() const { return size_ == 0; }
  bool contains(std::uint32_t item) const { return position_[item] != kAbsent; }

  void insert(std::uint32_t item) {
    heap_[size_] = static_cast<std::uint16_t>(item);
    position_[item] = static_cast<std::uint16_t>(size_);
    up(size_++);
  }

  // The most active item, taken out; the heap must not be empty.
  std::uint32_t pop() {
    const std::uint32_t top = heap_[0];
    position_[top] = kAbsent;
    if (--size_ > 0) {
      heap_[0] = heap_[size_];
      position_[heap_[0]] = 0;
      down(0);
    }
    return top;
  }

  // Raises `item`'s activity by the increment (in the heap or not). Activities that grow too large
  // for a double are all scaled down together, which keeps their order.
  void bump(std::uint32_t item) {
    activity_[item] += increment_;
    if (activity_[item] > kRescaleAbove) {
      for (std::uint32_t i = 0; i < count_; ++i) activity_[i] *= kRescaleBy;
      increment_ *= kRescaleBy;
    }
    if (contains(item)) up(position_[item]);
  }

  // After a conflict: later bumps weigh 1 / `factor` times as much as earlier ones.
  void decay(double factor) { increment_ /= factor; }

 private:
  static constexpr std::uint16_t kAbsent = Capacity;
  static constexpr double kRescaleAbove = 1e100;
  static constexpr double kRescaleBy = 1e-100;

  void up(std::uint32_t position) {
    const std::uint16_t item = heap_[position];
    while (position > 0) {
      const std::uint32_t parent = (position - 1) / 2;
      if (activity_[heap_[parent]] >= activity_[item]) break;
      heap_[position] = heap_[parent];
      position_[heap_[position]] = static_cast<std::uint16_t>(position);
      position = parent;
    }
    heap_[position] = item;
    position_[item] = static_cast<std::uint16_t>(position);
  }

  void down(std::uint32_t position) {
    const std::uint16_t item = heap_[position];
    for (;;) {
      std::uint32_t child = 2 * position + 1;
      if (child >= size_) break;
      if (child + 1 < size_ && activity_[heap_[child + 1]] > activity_[heap_[child]]) ++child;
      if (activity_[heap_[child]] <= activity_[item]) break;
      heap_[position] = heap_[child];
      position_[heap_[position]] = static_cast<std::uint16_t>(position);
      position = child;
    }
    heap_[position] = item;
    position_[item] = static_cast<std::uint16_t>(position);
  }

  std::array<double, Capacity> activity_{};
  double increment_ = 1;
  std::array<std::uint16_t, Capacity> heap_{};
  std::array<std::uint16_t, Capacity> position_{};
  std::uint32_t size_ = 0;
  std::uint32_t count_ = 0;
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_ACTIVITY_HEAP_H_
