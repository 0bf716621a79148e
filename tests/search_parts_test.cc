// The search's two small containers on their own: the heap that picks the next guess and the
// queue of lines to solve again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "solve/activity_heap.h"
#include "solve/line_queue.h"

namespace kv::solve {
namespace {

// Pops every item: the order of the heap.
template <std::size_t Capacity>
std::vector<std::uint32_t> drain(ActivityHeap<Capacity>& heap) {
  std::vector<std::uint32_t> order;
  while (!heap.empty()) order.push_back(heap.pop());
  return order;
}

TEST(ActivityHeap, PopsTheMostBumpedFirst) {
  ActivityHeap<8> heap;
  heap.reset(6);
  heap.bump(4);
  heap.bump(4);
  heap.bump(2);
  heap.decay(0.5);  // later bumps count twice: one of 5 ties with two of 4, and two of 3 beat them
  heap.bump(5);
  heap.bump(3);
  heap.bump(3);
  heap.bump(1);
  heap.bump(1);
  heap.bump(1);
  std::vector<std::uint32_t> order = drain(heap);
  ASSERT_EQ(order.size(), 6u);
  EXPECT_EQ(order[0], 1u);
  EXPECT_EQ(order[1], 3u);
  std::sort(order.begin() + 2, order.begin() + 4);  // 4 and 5 tie
  EXPECT_EQ(order, (std::vector<std::uint32_t>{1, 3, 4, 5, 2, 0}));
}

TEST(ActivityHeap, ItemsTakenOutAreBumpedAndPutBackInOrder) {
  ActivityHeap<8> heap;
  heap.reset(5);
  heap.bump(0);
  EXPECT_EQ(heap.pop(), 0u);
  EXPECT_FALSE(heap.contains(0));
  heap.bump(0);  // out of the heap: only its activity grows
  heap.bump(0);
  heap.bump(0);
  heap.bump(3);
  heap.bump(3);
  heap.bump(2);
  EXPECT_EQ(heap.pop(), 3u);
  heap.insert(3);
  heap.insert(0);
  EXPECT_TRUE(heap.contains(0));
  std::vector<std::uint32_t> order = drain(heap);
  std::sort(order.begin() + 3, order.end());  // 1 and 4 never bumped
  EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 3, 2, 1, 4}));
}

TEST(ActivityHeap, MatchesASortAcrossRescalingOverRandomBumps) {
  // Growing the increment by 1e5 a round, activities pass 1e100 after 20 rounds and are scaled
  // down, more than once; the order must stay that of the sums.
  constexpr std::uint32_t kItems = 40;
  ActivityHeap<kItems> heap;
  heap.reset(kItems);
  std::mt19937 random(7);
  std::vector<double> expected(kItems, 0);
  double increment = 1;
  for (int round = 0; round < 60; ++round) {
    for (int k = 0; k < 5; ++k) {
      const std::uint32_t item = random() % kItems;
      heap.bump(item);
      expected[item] += increment;
    }
    heap.decay(1e-5);
    increment /= 1e-5;
  }
  const std::vector<std::uint32_t> order = drain(heap);
  ASSERT_EQ(order.size(), kItems);
  // Items never bumped (activity 0) come last; items with the same bumps tie.
  const auto bumped = static_cast<std::size_t>(std::count_if(
      expected.begin(), expected.end(), [](double activity) { return activity > 0; }));
  ASSERT_GT(bumped, 10u);
  for (std::size_t i = 1; i < kItems; ++i) {
    EXPECT_GE(expected[order[i - 1]], expected[order[i]] * (1 - 1e-9)) << "at " << i;
  }
}

TEST(LineQueue, FirstInFirstOutEachLineOnceAcrossTheRingsEnd) {
  LineQueue<4> queue;
  std::deque<std::uint32_t> expected;
  // Pushes with repeats, popping some between, so that the ring wraps round several times.
  const std::vector<std::vector<std::uint32_t>> pushes{{2, 0, 2}, {3, 1, 0}, {1, 2}, {0, 3, 3}};
  for (const auto& batch : pushes) {
    for (const std::uint32_t line : batch) {
      queue.push(line);
      if (std::find(expected.begin(), expected.end(), line) == expected.end()) {
        expected.push_back(line);
      }
    }
    for (int k = 0; k < 2 && !expected.empty(); ++k) {
      EXPECT_EQ(queue.pop(), expected.front());
      expected.pop_front();
    }
  }
  while (!expected.empty()) {
    EXPECT_TRUE(queue.waiting(expected.front()));
    EXPECT_EQ(queue.pop(), expected.front());
    expected.pop_front();
  }
  EXPECT_TRUE(queue.empty());
}

TEST(LineQueue, ClearLeavesNoLineWaiting) {
  LineQueue<4> queue;
  queue.push(3);
  queue.push(1);
  queue.clear();
  EXPECT_TRUE(queue.empty());
  EXPECT_FALSE(queue.waiting(3));
  EXPECT_FALSE(queue.waiting(1));
  queue.push(1);  // waits again, as new
  EXPECT_EQ(queue.pop(), 1u);
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace kv::solve
