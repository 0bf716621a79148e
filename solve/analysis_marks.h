// What conflict analysis marks on the cells as it goes: those it has seen, those that minimisation
// leaves out of the clause being learned (seen still), and, as bits by line, the cells of that
// clause. Every mark is taken off again before the clause is learned (analyze.cc).
#ifndef KELVO_SOLVE_ANALYSIS_MARKS_H_
#define KELVO_SOLVE_ANALYSIS_MARKS_H_

#include <cstdint>

#include "solve/cell_bits.h"
#include "solve/types.h"

namespace kv::solve {

class AnalysisMarks {
 public:
  // The first `cells` cells unmarked.
  void start(std::uint32_t cells) {
    in_clause_ = CellBits{};
    for (std::uint32_t index = 0; index < cells; ++index) seen_[Cell(index)] = kUnseen;
  }

  bool seen(Cell cell) const { return seen_[cell] != kUnseen; }
  void see(Cell cell) { seen_[cell] = kSeen; }
  void leave_out(Cell cell) { seen_[cell] = kSeenLeftOut; }
  bool left_out(Cell cell) const { return seen_[cell] == kSeenLeftOut; }
  void unsee(Cell cell) { seen_[cell] = kUnseen; }

  void add_to_clause(std::uint32_t row, std::uint32_t column) { in_clause_.add(row, column); }
  void remove_from_clause(std::uint32_t row, std::uint32_t column) {
    in_clause_.remove(row, column);
  }
  const CellBits& in_clause() const { return in_clause_; }

 private:
  static constexpr std::uint8_t kUnseen = 0;
  static constexpr std::uint8_t kSeen = 1;
  static constexpr std::uint8_t kSeenLeftOut = 2;

  TableOf<Cell, std::uint8_t, kMaxCells> seen_{};
  CellBits in_clause_;
};

}  // namespace kv::solve

#endif  // KELVO_SOLVE_ANALYSIS_MARKS_H_
