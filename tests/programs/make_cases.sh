# kv_make, run as a user runs it. Usage: bash make_cases.sh KV_MAKE [SOURCE_DIR]
source "$(dirname "${BASH_SOURCE[0]}")/driver.sh"

row1=$(example_part kelvo.tx1 7 12) # the first row line, without its line end

#     status args                       files                       standard output
check 0   ''                            "kelvo.tx1=$listing"        ''
expect_file kelvo.anl "$clues"
check 0   'p.tx1'                       "p.tx1=$listing"            ''
expect_file kelvo.anl "$clues"
check 0   'p.tx1 p.anl ignored'         "p.tx1=$listing p.anl=junk" ''
expect_file p.anl "$clues"
expect_no_file ignored
check 0   "${name80}a"                  "$name72=$listing"          ''
expect_file kelvo.anl "$clues"
check 0   'p.tx1 q.anl'                 'p.tx1='                    ''
expect_file q.anl '\x00\x00'

# One name for both files: nothing printed, nothing opened or touched.
check 255 'kelvo.anl'                   "kelvo.anl=$worked"         ''
expect_file kelvo.anl "$worked"
check 255 'p.tx1 p.tx1'                 "p.tx1=$listing"            ''
expect_file p.tx1 "$listing"
check 255 "${name80}a ${name80}b"       ''                          ''
if on_windows; then  # letter case does not tell Windows names apart: one file, refused
check 255 'P.tx1 p.tx1'                 "P.tx1=$listing"            ''
expect_file P.tx1 "$listing"
else
check 0   'P.tx1 p.tx1'                 "P.tx1=$listing"            ''
expect_file p.tx1 "$clues"
fi

# The missing-file message ends without a line end; for the default name it is 15 bytes.
check 255 ''                            ''                          'No "kelvo.tx1".'
expect_no_file kelvo.anl
check 255 'gone.tx1'                    "kelvo.anl=$worked"         'No "gone.tx1".'
expect_file kelvo.anl "$worked"
check 255 "${name80}x"                  ''                          "No \"$name72\"."
begin_case; mkdir d;                    expect_run 255 'd p.anl' 'No "d".'
expect_no_file p.anl

# Line ends in LF alone make one long first line; nothing after 0x1A is read.
check 0   'p.tx1 q.anl'                 "p.tx1=[4x3]\n$row1\n"      ''
expect_file q.anl '\x04\x03\x00\x00\x00\x00\x00\x00\x00'
check 0   'p.tx1 q.anl'                 "p.tx1=[4x3]\r\n$row1\r\n\x1a$row1\r\n\x203\r\n" ''
expect_file q.anl '\x04\x03\x02\x02\x01\x00\x00\x00\x00\x00\x00'
# A bare CR as the last byte ends the last line. "$" takes the digits 0 to 9, A to F and a to f
# only: "$g" and "$1G" are no numbers and give 0, "$Ff" gives 255.
check 0   'p.tx1 q.anl'                 "p.tx1=[2x1]\r\n\x81\xa0\x81\xa0\x20\$g\xa5\$1G\xa5\$Ff\r\n\x201\x202\r" ''
expect_file q.anl '\x02\x01\x03\x00\x00\xff\x01\x01\x01\x02'

# Beyond the limits: refused before the puzzle file is touched.
for too_large in '[41x0]' '[0x45]' '[-1x1]' \
  "[0x1]\r\n\x201\xa52\xa53\xa54\xa55\xa56\xa57\xa58\xa59\xa510\xa511\xa512\xa513\xa514\xa515\xa516\xa517\xa518\xa519\xa520\xa521" \
  "[1x0]$(printf '\\r\\n\\x20\\x20%.0s' {1..22})\r\n\x201"; do
  check 255 'p.tx1 p.anl'               "p.tx1=$too_large p.anl=$worked" 'Too large "p.tx1".\r\n'
  expect_file p.anl "$worked"
done

# The puzzle file cannot be created or written.
check 255 'p.tx1 /dev/full'             "p.tx1=$listing"            "Can't write \"/dev/full\".\r\n"
check 255 'p.tx1 nowhere/p.anl'         "p.tx1=$listing"            "Can't write \"nowhere/p.anl\".\r\n"
begin_case; put p.tx1 "$listing"; mkdir d; expect_run 255 'p.tx1 d' "Can't write \"d\".\r\n"

# Two names for one file: refused like one name, and the listing survives.
begin_case; put p.tx1 "$listing"; ln p.tx1 hard;    expect_run 255 'p.tx1 hard' ''
expect_file p.tx1 "$listing"
begin_case; put p.tx1 "$listing"; ln -s p.tx1 soft; expect_run 255 'p.tx1 soft' ''
expect_file p.tx1 "$listing"
begin_case; put p.tx1 "$listing"; ln -s p.tx1 soft; expect_run 255 'soft p.tx1' ''
expect_file p.tx1 "$listing"
begin_case; put p.tx1 "$listing"; mkdir d;          expect_run 255 'p.tx1 d/../p.tx1' ''
expect_file p.tx1 "$listing"

# A listing that fails to read: reading /proc/self/mem from its start fails on Linux.
if [ -z "$RUNNER" ] && [ -r /proc/self/mem ]; then
  check 255 '/proc/self/mem p.anl'      "p.anl=$worked"             "Can't read \"/proc/self/mem\".\r\n"
  expect_file p.anl "$worked"
fi

# Windows: an existing puzzle file is cut to nothing in place and keeps its attributes, so a
# hidden one is written and stays hidden; a read-only one cannot be written and stays as it was.
# cmd sees the status of a refusal.
if on_windows; then
  expect_attributes_kept 'p.tx1 p.anl' "p.tx1=$listing" p.anl "$clues"
  check_typed 255 'PROG p.tx1 P.TX1'   "p.tx1=$listing"            ''
fi

# ---- Faults from outside ----
# Every refusal, and a break, leaves an existing puzzle file as it was.
if faults_run_here; then
  # A break while the program waits for the rest of the listing: status 255, nothing printed, and
  # the puzzle file untouched, since it is created only once the listing has been read whole.
  begin_case 0
  put p.anl "$worked"
  mkfifo p.tx1
  start_program p.tx1 p.anl
  exec 3<>p.tx1
  printf "$(example_part kelvo.tx1 0 21)" >&3 # the size line and the first row line
  break_and_expect 255 ''
  exec 3>&-
  expect_file p.anl "$worked"

  # A break while the program waits for a reader of the puzzle file, a FIFO: status 255.
  begin_case 0
  put p.tx1 "$listing"
  mkfifo p.anl
  start_program p.tx1 p.anl
  break_and_expect 255 ''
  expect_file p.tx1 "$listing"

  # A break while the program, closing the puzzle file, a full FIFO, waits for room to write out
  # what it buffered: those bytes still go out whole, and the status is 255.
  begin_case 0
  put p.tx1 "$listing"
  mkfifo p.anl
  fill_fifo p.anl
  start_program p.tx1 p.anl
  break_and_expect_in_fifo "$clues"
  expect_file p.tx1 "$listing"

  # A listing that cannot be opened: a directory, a path through a missing directory or through a
  # file, and one that an ordinary user may not read.
  begin_case; mkdir d; put p.anl "$worked"; expect_run 255 'd p.anl' 'No "d".'
  expect_file p.anl "$worked"
  check 255 'gone/p.tx1 p.anl' "p.anl=$worked" 'No "gone/p.tx1".'
  expect_file p.anl "$worked"
  check 255 'p.anl/p.tx1 p.anl' "p.anl=$worked" 'No "p.anl/p.tx1".'
  expect_file p.anl "$worked"
  begin_case 0
  put p.anl "$worked"
  put_unreadable p.tx1 "$listing"
  expect_run_as_ordinary_user 255 'p.tx1 p.anl' 'No "p.tx1".'
  expect_file p.anl "$worked"

  # A puzzle file that an ordinary user may not write: reported, and left as it was.
  begin_case 0
  put p.tx1 "$listing"
  put_unreadable p.anl "$worked"
  chmod 0444 p.anl
  expect_run_as_ordinary_user 255 'p.tx1 p.anl' "Can't write \"p.anl\".\r\n"
  expect_file p.anl "$worked"

  # Its messages into a full disk or a closed pipe: the status they would have had.
  begin_case 0
  expect_run_into_full_disk 255 'gone.tx1 p.anl'
  begin_case 0
  expect_run_into_closed_pipe 255 'gone.tx1 p.anl'
  begin_case 0
  put p.tx1 "$listing"
  expect_run_into_closed_pipe 255 'p.tx1 nowhere/p.anl'
  # A successful run prints nothing, so a full disk on standard output changes nothing.
  begin_case 0
  put p.tx1 "$listing"
  expect_run_into_full_disk 0 'p.tx1 p.anl'
  expect_file p.anl "$clues"

  # A puzzle file longer than the file-size limit: 40 x 44 with 20 clues in every row and 22 in
  # every column makes 1,846 bytes. Reported like any failed write.
  begin_case 0
  {
    printf '[40x44]\r\n'
    for _ in {1..44}; do
      printf '\x81\xa0%.0s' {1..40}
      printf ' 1'
      printf '\xa51%.0s' {1..19}
      printf '\r\n'
    done
    for _ in {1..22}; do
      printf ' 1%.0s' {1..40}
      printf '\r\n'
    done
    printf '\r\n'
  } >p.tx1
  $RUNNER "$PROGRAM" p.tx1 whole.anl </dev/null || fail "the whole puzzle file was not written"
  [ "$(wc -c <whole.anl)" -eq 1846 ] || fail "the whole puzzle file is not 1,846 bytes"
  expect_run_past_file_size_limit 255 'p.tx1 p.anl' "Can't write \"p.anl\".\r\n"
fi

report
