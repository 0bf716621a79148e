# kv_solve, run as a user runs it. Usage: bash solve_cases.sh KV_SOLVE [SOURCE_DIR]
source "$(dirname "${BASH_SOURCE[0]}")/driver.sh"

# The worked example ($worked, $clues) has one solution, stored behind its clues.
solved="$clues\xd0\x80\xb0"
one_line='One solution, solvable line by line.\r\n'
one_guess='One solution, not solvable line by line.\r\n'
more='More than one solution.\r\n'
none='No solution.\r\n'
# 2 x 2, a 1 in every row and column: the two diagonals.
two='\x02\x02\x01\x01\x01\x01\x01\x01\x01\x01'
# 2 x 2, a full top row but an empty first column: every line fits and the counts agree.
unsolvable='\x02\x02\x01\x02\x01\x00\x01\x00\x01\x02'
# 5 x 5 with one solution that line logic alone leaves open.
guess='\x05\x05\x02\x01\x01\x02\x01\x01\x01\x01\x01\x01\x01\x02\x01\x01\x00\x02\x01\x01\x02\x01\x01\x01\x03'
guess_grid='\x90\x28\x08\x08\x30'

# Whether FILE holds CLUES and then the two grids A and B, in either order.
expect_two_grids() {
  local file=$1 clue_bytes=$2 a=$3 b=$4
  if cmp -s "$file" <(bytes_of "$clue_bytes$a$b"); then return; fi
  expect_file "$file" "$clue_bytes$b$a"
}

# ---- Names ----
#     status args                      files                          standard output
check 0   ''                           "kelvo.anl=$worked"            "$one_line"
expect_file kv_solve.anl "$solved"
check 0   'p.anl'                      "p.anl=$worked"                "$one_line"
expect_file kv_solve.anl "$solved"
check 0   'p.anl s.anl ignored'        "p.anl=$worked s.anl=older"    "$one_line"
expect_file s.anl "$solved"
expect_no_file kv_solve.anl
expect_no_file ignored
check 0   "${name80}a s.anl"           "$name72=$worked"              "$one_line"
expect_file s.anl "$solved"
check 0   "p.anl ${name80}b"           "p.anl=$worked"                "$one_line"
expect_file "$name72" "$solved"
check 255 "${name80}x"                 ''                             "No \"$name72\".\r\n"

# One name for both files, after the cut and the defaults, or two names for one file: one line
# naming the file of solutions, nothing touched.
check 255 'p.anl p.anl'                "p.anl=$worked"                'Same file "p.anl".\r\n'
expect_file p.anl "$worked"
check 255 'kv_solve.anl'               "kv_solve.anl=$worked"         'Same file "kv_solve.anl".\r\n'
expect_file kv_solve.anl "$worked"
check 255 "${name80}a ${name80}b"      "$name72=$worked"              "Names cut to one \"$name72\".\r\n"
expect_file "$name72" "$worked"
check 255 "$name80 $name80"            "$name72=$worked"              "Same file \"$name72\".\r\n"
begin_case; put p.anl "$worked"; ln p.anl hard;    expect_run 255 'p.anl hard' 'Same file "hard".\r\n'
expect_file p.anl "$worked"
begin_case; put p.anl "$worked"; ln -s p.anl soft; expect_run 255 'soft p.anl' 'Same file "p.anl".\r\n'
expect_file p.anl "$worked"
begin_case; put p.anl "$worked"; mkdir d
expect_run 255 'p.anl d/../p.anl' 'Same file "d/../p.anl".\r\n'
expect_file p.anl "$worked"
if on_windows; then  # letter case does not tell Windows names apart
check 255 'P.anl p.anl'                "P.anl=$worked"                'Same file "p.anl".\r\n'
expect_file P.anl "$worked"
else
check 0   'P.anl p.anl'                "P.anl=$worked"                "$one_line"
expect_file p.anl "$solved"
fi

# ---- The puzzle file refused: its message, and the file of solutions untouched ----
check 255 ''                           'kv_solve.anl=kept'            'No "kelvo.anl".\r\n'
expect_file kv_solve.anl 'kept'
begin_case; mkdir d;                   expect_run 255 'd' 'No "d".\r\n'
for too_large in '\x29' '\x00\x2d\x00' '\x01\x01\x15' '\x01\x00\x17' "${clues%????????????}\x17"; do
  check 255 'p s'                      "p=$too_large s=kept"          'Too large "p".\r\n'
  expect_file s 'kept'
done
for cut_short in '' '\x04' "${clues%????}" '\x02\x00\x00'; do
  check 255 'p s'                      "p=$cut_short s=kept"          'Can'"'"'t read "p".\r\n'
  expect_file s 'kept'
done
# A puzzle file that fails to read: reading /proc/self/mem from its start fails on Linux.
if [ -z "$RUNNER" ] && [ -r /proc/self/mem ]; then
  check 255 '/proc/self/mem s'         's=kept'                       "Can't read \"/proc/self/mem\".\r\n"
  expect_file s 'kept'
fi

# ---- Verdicts, and what the file of solutions holds ----
check 0   'p s'                        "p=$clues"                     "$one_line"
expect_file s "$solved"
# The cell grids behind the clues are never read: the file of solutions holds the one found.
check 0   'p s'                        "p=$clues\xff\xff\xff\x01"     "$one_line"
expect_file s "$solved"
check 0   'p s'                        "p=$guess"                     "$one_guess"
expect_file s "$guess$guess_grid"
check 1   'p s'                        "p=$two"                       "$more"
expect_two_grids s "$two" '\x80\x40' '\x40\x80'
# No solution: the file of solutions is not touched.
check 1   'p s'                        "p=$unsolvable s=kept"         "$none"
expect_file s 'kept'
check 1   'p s'                        "p=$unsolvable"                "$none"
expect_no_file s
# A clue number 0 is no block, wherever it stands, and the clue bytes are kept as read: here a
# 3 x 1 puzzle whose row is "0 2 0" and whose first column is "0".
check 0   'p s'                        'p=\x03\x01\x03\x00\x02\x00\x01\x00\x01\x01\x01\x01' "$one_line"
expect_file s '\x03\x01\x03\x00\x02\x00\x01\x00\x01\x01\x01\x01\x60'
# No cells (no columns, no rows, or neither; every clue 0, or one that could not fit): refused as
# empty, whatever the clues, and an existing file of solutions stays as it was.
for empty in '\x00\x00' '\x02\x00\x01\x00\x00' '\x00\x02\x00\x02\x00\x00' '\x00\x01\x01\x01' \
  '\x01\x00\x02\x00\x01'; do
  check 255 'p s'                      "p=$empty s=kept"              'Empty puzzle "p": it has no cells.\r\n'
  expect_file s 'kept'
done

# ---- The clue check: lines that cannot fit, cell counts that differ ----
# 2 x 2: row 1 "1 1" needs 3 cells.
check 1   'p s'                        'p=\x02\x02\x02\x01\x01\x01\x01\x01\x01\x01\x01 s=kept' \
  "Row 1 does not fit.\r\n$none"
expect_file s 'kept'
# 3 x 2: rows 2 then columns 1 and 3, in that order, whatever the counts.
check 1   'p s'                        'p=\x03\x02\x01\x01\x02\x02\x02\x02\x01\x01\x01\x00\x01\x03' \
  "Row 2 does not fit.\r\nColumn 1 does not fit.\r\nColumn 3 does not fit.\r\n$none"
expect_no_file s
# 2 x 2: the rows fill 2 cells, the columns 4.
check 1   'p s'                        'p=\x02\x02\x01\x01\x01\x01\x01\x02\x01\x02 s=kept' \
  "Rows fill 2 cells, columns 4.\r\n$none"
expect_file s 'kept'
# 12 x 1 with every line fitting: rows fill 12 cells, the columns 11.
check 1   'p s'                        "p=\x0c\x01\x01\x0c$(printf '\\x01\\x01%.0s' {1..11})\x00" \
  "Rows fill 12 cells, columns 11.\r\n$none"

# ---- The file of solutions cannot be written ----
check 255 'p /dev/full'                "p=$worked"                    "$one_line"'Can'"'"'t write "/dev/full".\r\n'
check 255 'p nowhere/s'                "p=$worked"                    "$one_line"'Can'"'"'t write "nowhere/s".\r\n'
begin_case; put p "$worked"; mkdir d; expect_run 255 'p d' "$one_line"'Can'"'"'t write "d".\r\n'
# Windows: a read-only file of solutions cannot be written and stays as it was.
if on_windows; then
  begin_case; put p "$worked"; put s 'kept'
  if set_attribute +r s; then expect_run 255 'p s' "$one_line"'Can'"'"'t write "s".\r\n'; fi
  expect_file s 'kept'
fi
# With no solution there is nothing to write, so an unwritable name is never tried.
check 1   'p /dev/full'                "p=$unsolvable"                "$none"

# ---- Searches side by side: KV_SEARCHES ----
# sides.anl, a random 24 x 24 puzzle of density 0.42 with many solutions, keeps the first search
# for some slices, so that the others start. With as many searches, every run writes the same
# solutions (whichever thread is quicker); with any number, the verdict is the same. Which two
# solutions are written may differ with the number; with 3 they are not search 0's.
sides=@tests/programs/sides.anl
for searches in 1 2 3; do
  begin_case 0
  put p "$sides"
  KV_SEARCHES=$searches expect_run 1 'p first.anl' "$more"
  for run in 2 3; do
    KV_SEARCHES=$searches expect_run 1 'p again.anl' "$more"
    cmp -s first.anl again.anl || fail "$searches searches: run $run wrote other solutions"
  done
  cp first.anl "$WORK/sides-$searches.anl"
done
cmp -s "$WORK/sides-1.anl" "$WORK/sides-3.anl" &&
  fail "3 searches wrote search 0's solutions: the others did not take part"
# A value out of its range is taken as unset, and so are other words: the program runs as always.
for ignored in 0 9 x 2x ' 3' 0000000001 ''; do
  begin_case 0
  put p "$worked"
  KV_SEARCHES=$ignored expect_run 0 'p' "$one_line"
  expect_file kv_solve.anl "$solved"
done

# ---- A long search: a break, and the progress line on a terminal ----
# Random 40 x 44 puzzles of density 0.45 and 0.40 with many solutions: long.anl takes the solver
# some seconds, very_long.anl far longer. The checked build, which checks every clause it learns,
# is some thirty times slower: KV_LONG_SEARCH names a shorter search for it (long_checked.anl, a
# random 30 x 30 puzzle of density 0.45, a tenth of a second unchecked).
long=@${KV_LONG_SEARCH:-tests/programs/long.anl}
very_long=@tests/programs/very_long.anl

# A keyboard break while it searches, past the second after which a terminal would show progress:
# status 255, nothing printed into the file (no progress line either), the file of solutions
# untouched. Under Wine the program needs a few seconds to start.
begin_case 0
put p "$very_long"
put s 'kept'
start_program p s
if on_windows; then break_after 5; else break_after 1.5; fi
check_ending "break during the search" 255 $? ''
expect_file s 'kept'

# On a terminal (a pseudo-terminal that `script` makes, with no translation of line ends): no
# progress line for a short search; after about a second progress lines of the conflicts, the
# guesses and the seconds, each ending in CR, then blanks over the line before the verdict.
progress_lines='(Searching: \d+ conflicts, \d+ guesses, \d+ s *\r)+'
if terminals_here; then
  begin_case 0
  put p "$worked"
  expect_run_on_terminal 0 'p s' "$one_line"

  # How long the search takes depends on the machine and the solver: whether the line must show
  # is judged from the time the run took.
  begin_case 0
  put p "$long"
  started=$(date +%s%N)
  on_terminal p s
  status=$?
  shown_on_terminal
  took_ms=$((($(date +%s%N) - started) / 1000000))
  [ "$status" -eq 1 ] || fail "long search on a terminal: exit status $status, expected 1"
  if [ "$took_ms" -ge 1500 ]; then
    pattern="\\A$progress_lines +\\rMore than one solution\\.\\r\\n\\z"
  elif [ "$took_ms" -lt 900 ]; then
    pattern='\AMore than one solution\.\r\n\z'
  else
    pattern="\\A($progress_lines +\\r)?More than one solution\\.\\r\\n\\z"
  fi
  PATTERN=$pattern perl -0777 -ne 'exit !/$ENV{PATTERN}/' shown ||
    fail "long search on a terminal, $took_ms ms: shown $(od -c shown | head -n 20)"

  # Broken off after 2.5 seconds: progress lines were shown, and the break blanks out the last.
  begin_case 0
  put p "$very_long"
  put s 'kept'
  break_on_terminal 2.5 p s
  status=$?
  [ "$status" -eq 255 ] || fail "break on a terminal: exit status $status, expected 255"
  shown_on_terminal
  PATTERN="\\A$progress_lines +\\r\\z" perl -0777 -ne 'exit !/$ENV{PATTERN}/' shown ||
    fail "break on a terminal: shown $(od -c shown | head -n 20)"
  expect_file s 'kept'
fi

# ---- Faults: every refusal, and a break, leaves an existing file of solutions as it was ----
if faults_run_here; then
  verdict=$one_line

  # A break while the program waits for the rest of the puzzle file: status 255, nothing printed,
  # and the file of solutions untouched, since it is written only after the search.
  begin_case 0
  put s "$worked"
  mkfifo p
  start_program p s
  exec 3<>p
  printf '\x04\x03\x02\x02' >&3
  break_and_expect 255 ''
  exec 3>&-
  expect_file s "$worked"

  # A break while the program waits for a reader of the file of solutions, a FIFO: the verdict
  # was printed before, and is written out.
  begin_case 0
  put p "$worked"
  mkfifo s
  start_program p s
  break_and_expect 255 "$verdict"
  expect_file p "$worked"

  # A puzzle file that an ordinary user may not read cannot be opened.
  begin_case 0
  put s "$worked"
  put_unreadable p "$worked"
  expect_run_as_ordinary_user 255 'p s' 'No "p".\r\n'
  expect_file s "$worked"

  # A file of solutions that an ordinary user may not write: reported after the verdict, and left
  # as it was.
  begin_case 0
  put p "$worked"
  put_unreadable s 'kept'
  chmod 0444 p s
  expect_run_as_ordinary_user 255 'p s' "${verdict}Can't write \"s\".\r\n"
  expect_file s 'kept'

  # Into a full disk or a closed pipe: the verdict cannot be printed, so the status is 255, and the
  # file of solutions is written all the same.
  begin_case 0
  put p "$worked"
  expect_run_into_full_disk 255 'p s'
  expect_file s "$solved"
  begin_case 0
  put p "$worked"
  expect_run_into_closed_pipe 255 'p s'
  expect_file s "$solved"
  begin_case 0
  expect_run_into_closed_pipe 255 'gone s'
fi

report
