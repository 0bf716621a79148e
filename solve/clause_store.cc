/*
 * Closes the gaps in the pool of watches. Packing slides the present lists down when add_watch
 * runs out of pool; relinking counts and refills them from the arena after keep_only has moved
 * clauses. Both leave watches_used_ at the last list's end.
 */
#include "solve/clause_store.h"

namespace kv::solve {

void ClauseStore::pack_watches() {
  std::array<std::uint16_t, kMaxLiterals> by_start;
  static_assert(kMaxLiterals <= 0x10000);
  for (std::uint32_t literal = 0; literal < literals_; ++literal) {
    by_start[literal] = static_cast<std::uint16_t>(literal);
  }
  // Lowest start first, so each copy lands at or below its source and overwrites no list still to
  // be moved.
  std::sort(by_start.begin(), by_start.begin() + literals_, [&](std::uint16_t a, std::uint16_t b) {
    return watches_.entries[a].start < watches_.entries[b].start;
  });
  std::uint32_t used = 0;
  for (std::uint32_t i = 0; i < literals_; ++i) {
    WatchList& list = watches_.entries[by_start[i]];
    std::copy_n(&watch_pool_[list.start], list.size, &watch_pool_[used]);
    list.start = used;
    list.room = list.size;
    used += list.size;
  }
  watches_used_ = used;
}

// Lists the watches anew, each literal's clauses in the order they lie in the arena (the newest
// last), each list with no spare room.
void ClauseStore::relink_watches() {
  watches_.entries.fill(WatchList{});
  for (std::uint32_t offset = 0; offset < words_used_;) {
    const ClauseView clause(&arena_[offset]);
    ++watches_[clause.literal(0)].room;
    ++watches_[clause.literal(1)].room;
    offset += clause.words();
  }
  // Counts become starts: rooms 2, 0, 3 give starts 0, 2, 2 and 5 entries used.
  std::uint32_t used = 0;
  for (WatchList& list : watches_.entries) {
    list.start = used;
    used += list.room;
  }
  watches_used_ = used;
  for (std::uint32_t offset = 0; offset < words_used_;) {
    const ClauseView clause(&arena_[offset]);
    for (std::uint32_t watch = 0; watch < 2; ++watch) {
      WatchList& list = watches_[clause.literal(watch)];
      // The size serves as the fill cursor and ends equal to room.
      watch_pool_[list.start + list.size++] = offset;
    }
    offset += clause.words();
  }
}

}  // namespace kv::solve
