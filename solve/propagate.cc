// Propagation: the lines solved and the learned clauses visited until nothing more follows or a
// conflict comes, and the cells they settle put on the trail.
#include <algorithm>
#include <bit>

#include "solve/solver.h"

namespace kv::solve {

void Solver::assign(Literal literal, Reason reason, std::uint32_t solved_line) {
  const Cell cell = cell_of(literal);
  const bool filled = says_filled(literal);
  const std::uint32_t row = cell_row_[cell];
  const std::uint32_t column = cell_column_[cell];
  known_.add(row, column, filled, trail_.decision_level() == 0);
  // A line that waits for nothing was solved with all its known cells and left this cell open, so
  // no part of them forces it: minimisation need not ask that line.
  const std::uint32_t column_line = kMaxRows + column;
  const bool row_left_open = row != solved_line && !lines_.waiting(row);
  const bool column_left_open = column_line != solved_line && !lines_.waiting(column_line);
  trail_.assign(literal, reason, row_left_open, column_left_open);
  // The line that settled the cell has nothing more to say about it.
  for (const std::uint32_t line : {row, column_line}) {
    if (line != solved_line) lines_.push(line);
  }
}

Solver::Conflict Solver::propagate() {
  Conflict conflict;
  for (;;) {
    while (search_.clauses_propagated < trail_.size()) {
      conflict = propagate_clauses(trail_.literal(search_.clauses_propagated++));
      if (conflict.found()) return conflict;
    }
    if (lines_.empty()) return conflict;
    const std::uint32_t line = lines_.pop();
    if (!solve_one_line(line)) {
      conflict.line = line;
      return conflict;
    }
  }
}

bool Solver::solve_one_line(std::uint32_t line) {
  ++search_.work;
  const LineCells known = known_.line(line);
  LineCells settled;
  if (search_.phase == Phase::kLineByLine) {
    // Line logic from the empty grid seldom meets a line's cells twice, and the slots would cost
    // a puzzle that it settles more in pages touched than they save.
    if (!solve_line(line_blocks(line), line_length(line), known, settled)) return false;
  } else {
    SolvedLines::Slot& slot = solved_lines_.slot(line, known);
    if (slot.known_filled != known.filled || slot.known_empty != known.empty) {
      slot.known_filled = known.filled;
      slot.known_empty = known.empty;
      if (!solve_line(line_blocks(line), line_length(line), known, settled)) settled = kNoPlacement;
      slot.settled_filled = settled.filled;
      slot.settled_empty = settled.empty;
    }
    settled = {slot.settled_filled, slot.settled_empty};
    if (settled == kNoPlacement) return false;
  }
  const Reason reason = Reason::line(line, trail_.size());
  for (std::uint64_t news = settled.filled & ~known.filled; news != 0; news &= news - 1) {
    assign(literal_of(line_cell(line, std::countr_zero(news)), true), reason, line);
  }
  for (std::uint64_t news = settled.empty & ~known.empty; news != 0; news &= news - 1) {
    assign(literal_of(line_cell(line, std::countr_zero(news)), false), reason, line);
  }
  return true;
}

// Visits the clauses watching the literal made false, newest first: the list's end back to its
// start. Those that stay are moved up behind the ones not yet visited, in their order.
Solver::Conflict Solver::propagate_clauses(Literal true_literal) {
  const Literal false_literal = negation_of(true_literal);
  ClauseStore::WatchList& list = clauses_.watches(false_literal);
  const std::uint32_t size = list.size;
  std::uint32_t unvisited = size;  // entries [0, unvisited) are yet to be visited
  std::uint32_t staying = size;    // and [staying, size) were visited and stay
  Conflict conflict;
  while (unvisited > 0) {
    const ClauseRef watcher = clauses_.watch(list, --unvisited);
    // The clauses lie far apart in the arena: asking early for the one four on hides the wait.
    if (unvisited >= 4) clauses_.prefetch(clauses_.watch(list, unvisited - 4));
    const ClauseView clause = clauses_.clause(watcher);
    std::uint32_t* literals = clause.literals();
    const std::uint32_t watch = Literal(literals[0]) == false_literal ? 0 : 1;
    const Literal other(literals[1 - watch]);
    if (trail_.is_true(other)) {
      clauses_.set_watch(list, --staying, watcher);
      continue;
    }
    const std::uint32_t clause_size = clause.size();
    std::uint32_t replacement = 2;
    while (replacement < clause_size && trail_.is_false(Literal(literals[replacement])))
      ++replacement;
    if (replacement < clause_size) {
      std::swap(literals[watch], literals[replacement]);
      clauses_.add_watch(Literal(literals[watch]), watcher);
      continue;
    }
    clauses_.set_watch(list, --staying, watcher);
    if (trail_.is_false(other)) {
      conflict.clause = watcher;
      break;
    }
    assign(other, Reason::clause(watcher), kNone);
  }
  clauses_.move_watches(list, staying, size, unvisited);
  list.size = unvisited + (size - staying);
  return conflict;
}

}  // namespace kv::solve
