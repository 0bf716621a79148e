// The lines waiting to be solved again because a cell of theirs was settled, first come first
// solved. A line waits at most once, so a ring of one entry per line never overflows.
#ifndef KELVO_SOLVE_LINE_QUEUE_H_
#define KELVO_SOLVE_LINE_QUEUE_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace kv::solve {

template <std::size_t Capacity>
class LineQueue {
  static_assert(Capacity <= 256);  // a line index is one byte

 public:
  bool empty() const { return size_ == 0; }
  bool waiting(std::uint32_t line) const { return waiting_[line]; }

  // Queues `line` at the back, unless it is waiting already.
  void push(std::uint32_t line) {
    if (waiting_[line]) return;
    waiting_[line] = true;
    lines_[(head_ + size_++) % Capacity] = static_cast<std::uint8_t>(line);
  }

  // The line at the front, taken out; the queue must not be empty.
  std::uint32_t pop() {
    const std::uint32_t line = lines_[head_];
    head_ = (head_ + 1) % Capacity;
    --size_;
    waiting_[line] = false;
    return line;
  }

  // Leaves no line waiting.
  void clear() {
    while (!empty()) pop();
  }

 private:
  std::array<std::uint8_t, Capacity> lines_{};
  std::array<bool, Capacity> waiting_{};
  std::uint32_t head_ = 0;
  std::uint32_t size_ = 0;
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_LINE_QUEUE_H_
