# kv_hint, run as a user runs it. Usage: bash hint_cases.sh KV_HINT [SOURCE_DIR]
source "$(dirname "${BASH_SOURCE[0]}")/driver.sh"

worked=@examples/kelvo.anl  # 4 x 3, one solution that line logic finds
W='\x81\xa0'                # a cell still open
B='\x81\xa1'                # a filled cell
D='\x81\x45'                # an empty cell
fair="[4x3]\r\n$B$B$D$B 2\xa51\r\n$B$D$D$D 1\r\n$B$D$B$B 1\xa52\r\n 3 1 1 1\r\n       1\r\n\r\n"
fair="${fair}Line by line: 12 of 12 cells.\r\nGrade: line by line.\r\n"
# 2 x 2, a 1 in every row and column: the two diagonals, every cell open.
two='\x02\x02\x01\x01\x01\x01\x01\x01\x01\x01'
two_hint="[2x2]\r\n$W$W 1\r\n$W$W 1\r\n 1 1\r\n\r\nLine by line: 0 of 4 cells.\r\n"
two_hint="${two_hint}More than one solution: 4 cells are open.\r\n"
two_hint="${two_hint}Filling row 1, column 1 makes it fair.\r\nEmptying row 1, column 2 makes it fair.\r\n"
two_hint="${two_hint}Emptying row 2, column 1 makes it fair.\r\nFilling row 2, column 2 makes it fair.\r\n"
# 5 x 5 with one solution that line logic leaves open and a look-ahead settles.
ahead='\x05\x05\x02\x01\x01\x02\x01\x01\x01\x01\x01\x01\x01\x02\x01\x01\x00\x02\x01\x01\x02\x01\x01\x01\x03'
ahead_hint="[5x5]\r\n$W$D$W$W$W 1\xa51\r\n$W$D$W$W$W 1\xa51\r\n$D$D$D$D$B 1\r\n$W$D$W$D$W 1\r\n"
ahead_hint="$ahead_hint$D$D$W$B$W 2\r\n 1   1 1 3\r\n     1 1  \r\n\r\n"
ahead_hint="${ahead_hint}Line by line: 12 of 25 cells.\r\nWith look-ahead: 25 of 25 cells.\r\n"
ahead_hint="${ahead_hint}Grade: look-ahead.\r\nEmptying row 1, column 1 makes it fair.\r\n"
ahead_hint="${ahead_hint}Filling row 1, column 3 makes it fair.\r\nFilling row 1, column 5 makes it fair.\r\n"
ahead_hint="${ahead_hint}Filling row 2, column 1 makes it fair.\r\nFilling row 2, column 4 makes it fair.\r\n"
# 2 x 2, a full top row but an empty first column: every line fits and the counts agree.
unsolvable='\x02\x02\x01\x02\x01\x00\x01\x00\x01\x02'
none="[2x2]\r\n$W$W 2\r\n$W$W 0\r\n 0 2\r\n\r\nNo solution.\r\n"

# ---- Names ----
#     status args                  files                       standard output
check 0   ''                       "kelvo.anl=$worked"         "$fair"
check 0   'p.anl ignored'          "p.anl=$worked"             "$fair"
expect_no_file ignored
check 0   "${name80}a"             "$name72=$worked"           "$fair"
check 255 "${name80}x"             ''                          "No \"$name72\".\r\n"

# ---- The puzzle file refused ----
check 255 ''                       ''                          'No "kelvo.anl".\r\n'
begin_case; mkdir d;               expect_run 255 'd' 'No "d".\r\n'
for too_large in '\x29' '\x00\x2d\x00' '\x01\x01\x15' '\x01\x00\x17'; do
  check 255 'p'                    "p=$too_large"              'Too large "p".\r\n'
done
for cut_short in '' '\x04' '\x02\x00\x00' '\x04\x03\x02\x02\x01'; do
  check 255 'p'                    "p=$cut_short"              'Can'"'"'t read "p".\r\n'
done

# ---- Each grade: the listing with what is known of each cell, then the findings ----
check 0   'p'                      "p=$worked"                 "$fair"
# The cell grids behind the clues are never read.
check 0   'p'                      "p=$clues\xd0\x80\xb0\xff" "$fair"
check 1   'p'                      "p=$ahead"                  "$ahead_hint"
check 1   'p'                      "p=$two"                    "$two_hint"
check 1   'p'                      "p=$unsolvable"             "$none"
# Lines that cannot fit, or counts that differ, are named right before the verdict.
check 1   'p'                      'p=\x02\x02\x02\x01\x01\x01\x01\x01\x01\x01\x01' \
  "[2x2]\r\n$W$W 1\xa51\r\n$W$W 1\r\n 1 1\r\n\r\nRow 1 does not fit.\r\nNo solution.\r\n"
check 1   'p'                      'p=\x02\x02\x01\x01\x01\x01\x01\x02\x01\x02' \
  "[2x2]\r\n$W$W 1\r\n$W$W 1\r\n 2 2\r\n\r\nRows fill 2 cells, columns 4.\r\nNo solution.\r\n"
# No cells (no columns, no rows, or neither): refused as empty, not graded.
for empty in '\x00\x00' '\x02\x00\x01\x00\x00' '\x00\x01\x01\x01'; do
  check 255 'p'                    "p=$empty"                  'Empty puzzle "p": it has no cells.\r\n'
done
# 5 x 5, a 1 in every row and column but the second: no change of one cell makes it fair, but
# some pairs do.
pairs='\x05\x05\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01\x00\x02\x01\x01\x01\x01\x01\x01'
pairs_hint="[5x5]\r\n$W$D$W$W$W 1\r\n$W$D$W$W$W 1\r\n$W$D$W$W$W 1\r\n$W$D$W$W$W 1\r\n$W$D$W$W$W 1\r\n"
pairs_hint="$pairs_hint 1   1 1 1\r\n     1    \r\n\r\nLine by line: 5 of 25 cells.\r\n"
pairs_hint="${pairs_hint}More than one solution: 20 cells are open.\r\nNo change of one cell makes it fair.\r\n"
pairs_hint="${pairs_hint}Changing row 1, column 5 and row 3, column 1 makes it fair.\r\n"
pairs_hint="${pairs_hint}Changing row 1, column 3 and row 5, column 1 makes it fair.\r\n"
pairs_hint="${pairs_hint}Changing row 1, column 5 and row 5, column 1 makes it fair.\r\n"
pairs_hint="${pairs_hint}Changing row 1, column 5 and row 5, column 3 makes it fair.\r\n"
check 1   'p'                      "p=$pairs"                  "$pairs_hint"
# 15 x 15, one solution that only a search finds, and no change of one cell (or of a pair near
# its open cells) makes it fair: the findings behind the listing.
guessing='\x0f\x0f\x03\x03\x02\x01\x03\x01\x02\x03\x03\x02\x02\x04\x05\x02\x01\x02\x01\x02\x05\x01\x02\x01\x01\x02\x04\x01\x01\x01\x02\x03\x01\x03\x02\x04\x01\x01\x02\x01\x03\x04\x01\x01\x02\x02\x04\x03\x01\x01\x02\x03\x01\x05\x01\x03\x01\x01\x01\x04\x02\x02\x01\x03\x03\x01\x02\x04\x04\x01\x01\x02\x03\x04\x01\x02\x02\x01\x05\x01\x01\x01\x01\x01\x02\x04\x02\x06\x01\x01\x01\x01\x01\x01\x03\x01\x01\x01\x03\x04\x02\x04\x05\x02\x02\x01\x01\x02\x03\x01\x01\x03\x02\x02\x05\x04\x02\x01\x01\x02\x03\x02\x01\x01\x05\x03\x01\x01\x02\x02\x04\x01\x02\x01\x02\x04\x01\x01\x01\x01'
begin_case 0
put p "$guessing"
$RUNNER "$PROGRAM" p >stdout.actual 2>stderr.actual </dev/null
check_ending "a puzzle that needs guessing" 1 $? -
tail -n 4 stdout.actual >findings.actual
compare_bytes <(bytes_of 'Line by line: 5 of 225 cells.\r\nWith look-ahead: 28 of 225 cells.\r\nGrade: guessing.\r\nNo change of one cell makes it fair.\r\n') \
  findings.actual "the findings"

# ---- Searches side by side: KV_SEARCHES ----
# sides.anl, a random 24 x 24 puzzle of density 0.42 with many solutions, keeps the first search
# for some slices, so that the others start, and asks the searches about its open cells some
# hundred times, one search alone or each about its share. With as many searches, every run prints
# the same; with any number, the listing and the cells open are the same (they are the cells where
# not all solutions agree), and only the changes, tried on the first solution found, may differ.
begin_case 0
put p @tests/programs/sides.anl
for searches in 1 2 3 4; do
  for run in 1 2; do
    KV_SEARCHES=$searches $RUNNER "$PROGRAM" p >"out-$searches-$run" </dev/null 2>errors
    status=$?
    [ "$status" -eq 1 ] || fail "$searches searches, run $run: exit status $status, expected 1"
    [ -s errors ] && fail "$searches searches: wrote to the error stream: $(head -c 200 errors)"
  done
  cmp -s "out-$searches-1" "out-$searches-2" || fail "$searches searches: the runs printed otherwise"
  sed '/cells are open/q' "out-$searches-1" >"open-$searches"
  grep -q 'More than one solution: [0-9]* cells are open' "open-$searches" ||
    fail "$searches searches: no line of open cells"
  cmp -s open-1 "open-$searches" || fail "$searches searches: other cells open than with 1"
done

# ---- Standard output that fails: status 255 ----
if ! on_windows; then
  begin_case 0
  put p "$worked"
  expect_run_into_full_disk 255 'p'
fi

# ---- A long search: a break, and the progress line on a terminal ----
very_long=@tests/programs/very_long.anl

# A keyboard break while it searches: status 255, and nothing printed (no progress line either,
# standard output being a file).
begin_case 0
put p "$very_long"
start_program p
if on_windows; then break_after 5; else break_after 1.5; fi
check_ending "break during the search" 255 $? ''

# On a terminal (a pseudo-terminal that `script` makes, with no translation of line ends): no
# progress line for short work; for a long search broken off, progress lines of the conflicts, the
# guesses and the seconds, each ending in CR, and blanks over the last.
if terminals_here; then
  begin_case 0
  put p "$worked"
  expect_run_on_terminal 0 'p' "$fair"

  begin_case 0
  put p "$very_long"
  break_on_terminal 2.5 p
  status=$?
  [ "$status" -eq 255 ] || fail "break on a terminal: exit status $status, expected 255"
  shown_on_terminal
  PATTERN='\A(Searching: \d+ conflicts, \d+ guesses, \d+ s *\r)+ +\r\z' perl -0777 -ne 'exit !/$ENV{PATTERN}/' shown ||
    fail "break on a terminal: shown $(od -c shown | head -n 20)"
fi

# ---- Faults ----
if faults_run_here; then
  # A break while the program waits for the rest of the puzzle file: nothing printed.
  begin_case 0
  mkfifo p
  start_program p
  exec 3<>p
  printf '\x04\x03\x02\x02' >&3
  break_and_expect 255 ''
  exec 3>&-

  begin_case 0
  put_unreadable p "$worked"
  expect_run_as_ordinary_user 255 'p' 'No "p".\r\n'

  begin_case 0
  put p "$worked"
  expect_run_into_closed_pipe 255 'p'
fi

report
