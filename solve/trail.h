// The search's assignment: the cells set, in the order they were set, each with its value, the
// decision level it was set at, its place on the trail and why it took its value; and where each
// decision level starts on the trail. Propagation and analysis ask it something at every step, so
// everything here is inline.
#ifndef KELVO_SOLVE_TRAIL_H_
#define KELVO_SOLVE_TRAIL_H_

#include <array>
#include <cstdint>

#include "solve/types.h"

namespace kv::solve {

class Trail {
 public:
  // A cell's value: unknown, or as a literal that holds says.
  static constexpr std::uint8_t kUnknown = 0;
  static constexpr std::uint8_t kFilled = 1;
  static constexpr std::uint8_t kEmpty = 2;
  static constexpr std::uint8_t value_said_by(Literal literal) {
    return says_filled(literal) ? kFilled : kEmpty;
  }

  // The first `cells` cells all unknown, at level 0, with nothing on the trail.
  void start(std::uint32_t cells) {
    size_ = 0;
    decision_level_ = 0;
    level_start_[0] = 0;
    for (std::uint32_t index = 0; index < cells; ++index) {
      const Cell cell(index);
      value_[cell] = kUnknown;
      literal_false_[literal_of(cell, true)] = literal_false_[literal_of(cell, false)] = 0;
    }
  }

  // Sets the literal's cell, at the current level, for `reason`; with whether its row and its
  // column were at rest when it was set, and left it open.
  void assign(Literal literal, Reason reason, bool row_left_open, bool column_left_open) {
    const Cell cell = cell_of(literal);
    value_[cell] = value_said_by(literal);
    literal_false_[negation_of(literal)] = 1;
    level_[cell] = static_cast<std::uint16_t>(decision_level_);
    position_[cell] = static_cast<std::uint16_t>(size_);
    reason_[cell] = reason;
    lines_left_open_[cell] = static_cast<std::uint8_t>((row_left_open ? kRowLeftOpen : 0) |
                                                       (column_left_open ? kColumnLeftOpen : 0));
    literals_[size_++] = static_cast<std::uint16_t>(literal.index());
  }

  // A new decision level, starting where the trail ends now.
  void open_level() { level_start_[++decision_level_] = static_cast<std::uint16_t>(size_); }

  // Unsets every cell set above `level` (below the current one), latest first, handing each
  // literal that held to `unassigned` once its cell is unknown.
  template <typename Unassigned>
  void unassign_above(std::uint32_t level, Unassigned unassigned) {
    const std::uint32_t keep = level_start_[level + 1];
    for (std::uint32_t i = size_; i-- > keep;) {
      const Literal literal(literals_[i]);
      value_[cell_of(literal)] = kUnknown;
      literal_false_[negation_of(literal)] = 0;
      unassigned(literal);
    }
    size_ = keep;
    decision_level_ = level;
  }

  std::uint32_t size() const { return size_; }
  std::uint32_t decision_level() const { return decision_level_; }
  Literal literal(std::uint32_t position) const { return Literal(literals_[position]); }
  std::uint32_t level_start(std::uint32_t level) const { return level_start_[level]; }

  bool is_true(Literal literal) const { return literal_false_[negation_of(literal)] != 0; }
  bool is_false(Literal literal) const { return literal_false_[literal] != 0; }

  // Of a cell: its value, and once it is set, the rest.
  std::uint8_t value(Cell cell) const { return value_[cell]; }
  bool is_set(Cell cell) const { return value_[cell] != kUnknown; }
  std::uint32_t level(Cell cell) const { return level_[cell]; }
  std::uint32_t position(Cell cell) const { return position_[cell]; }
  Reason reason(Cell cell) const { return reason_[cell]; }
  bool left_open_by(Cell cell, bool row) const {
    return (lines_left_open_[cell] & (row ? kRowLeftOpen : kColumnLeftOpen)) != 0;
  }
  // The literal that the set cell's value makes false.
  Literal false_literal_of(Cell cell) const { return literal_of(cell, value_[cell] == kEmpty); }

 private:
  // A cell's level and trail position are 16 bits (a cell count marks "none"), and so is a
  // literal on the trail.
  static_assert(kMaxLiterals <= 0x10000);
  static_assert(kMaxCells < 0xFFFF);
  static constexpr std::uint8_t kRowLeftOpen = 1;
  static constexpr std::uint8_t kColumnLeftOpen = 2;

  std::uint32_t size_ = 0;
  std::uint32_t decision_level_ = 0;
  TableOf<Cell, std::uint8_t, kMaxCells> value_{};
  // Per literal: whether it is false, the one question clause propagation asks of every literal
  // it passes over.
  TableOf<Literal, std::uint8_t, kMaxLiterals> literal_false_{};
  TableOf<Cell, std::uint16_t, kMaxCells> level_{};
  TableOf<Cell, std::uint16_t, kMaxCells> position_{};
  TableOf<Cell, Reason, kMaxCells> reason_{};
  TableOf<Cell, std::uint8_t, kMaxCells> lines_left_open_{};
  std::array<std::uint16_t, kMaxCells> literals_{};  // the literals set, in order
  std::array<std::uint16_t, kMaxCells + 1> level_start_{};
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_TRAIL_H_
