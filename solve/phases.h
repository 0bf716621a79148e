// The value a guess tries first for each cell: the target phase's, the longest assignment without
// a conflict since the last restart (a solution is likely near it), or else the saved phase's, the
// value the cell had last.
#ifndef KELVO_SOLVE_PHASES_H_
#define KELVO_SOLVE_PHASES_H_

#include <cstdint>

#include "solve/trail.h"
#include "solve/types.h"

namespace kv::solve {

class Phases {
 public:
  // The first `cells` cells tried empty first, with no target.
  void start(std::uint32_t cells) {
    target_size_ = 0;
    for (std::uint32_t index = 0; index < cells; ++index) {
      saved_[Cell(index)] = Trail::kEmpty;
      target_[Cell(index)] = Trail::kUnknown;
    }
  }

  // The value (as Trail's) that a guess on `cell` tries.
  std::uint8_t choice(Cell cell) const {
    return target_[cell] != Trail::kUnknown ? target_[cell] : saved_[cell];
  }

  // Where the target says nothing, `cell` is tried with `value` (as Trail's) from now on.
  void save(Cell cell, std::uint8_t value) { saved_[cell] = value; }

  // A trail longer than the target becomes the target, its cells' values over theirs.
  void offer_target(const Trail& trail) {
    if (trail.size() <= target_size_) return;
    target_size_ = trail.size();
    for (std::uint32_t i = 0; i < trail.size(); ++i) {
      const Cell cell = cell_of(trail.literal(i));
      target_[cell] = trail.value(cell);
    }
  }

  // The next trail offered, however short, becomes the target; until then the cells keep their
  // target values.
  void forget_target_length() { target_size_ = 0; }

  // No target at all for the first `cells` cells.
  void clear_target(std::uint32_t cells) {
    target_size_ = 0;
    for (std::uint32_t index = 0; index < cells; ++index) target_[Cell(index)] = Trail::kUnknown;
  }

 private:
  std::uint32_t target_size_ = 0;  // how many cells the target holds
  TableOf<Cell, std::uint8_t, kMaxCells> saved_{};
  TableOf<Cell, std::uint8_t, kMaxCells> target_{};  // Trail::kUnknown where it holds none
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_PHASES_H_
