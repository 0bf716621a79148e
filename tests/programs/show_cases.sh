# kv_show, run as a user runs it. Usage: bash show_cases.sh KV_SHOW [SOURCE_DIR]
source "$(dirname "${BASH_SOURCE[0]}")/driver.sh"

#     status args              files                     standard output
check 0   'p.anl'              "p.anl=$worked"           "$listing"
check 0   ''                   "kelvo.anl=$worked"       "$listing"
check 255 ''                   ''                        'No "kelvo.anl".\r\n'
check 255 'gone.anl'           "kelvo.anl=$worked"       'No "gone.anl".\r\n'
check 0   'p.anl ignored.anl'  "p.anl=$worked"           "$listing"
# The shell's quotes never reach a POSIX program; Wine quotes such arguments for a Windows one
# (the typed command lines below show what it does with quotes).
if ! on_windows; then
check 0   '"p.anl more"'       "p.anl=$worked"           "$listing"
check 255 '"\"p.anl\""'        "p.anl=$worked"           'No ""p.anl"".\r\n'
fi
check 0   "$name80"            "$name72=$worked"         "$listing"
check 255 "${name80}x"         ''                        "No \"$name72\".\r\n"
check 0   'p'                  "p=$clues"                "$sections"
check 0   'p'                  'p=\x00\x00'              '[0x0]\r\n\r\n'
check 255 'p'                  'p='                      ''
check 255 'p'                  'p=\x04'                  ''
check 255 'p'                  "p=$(example_part kelvo.anl 0 18)" ''
check 255 'p'                  "p=$(example_part kelvo.anl 0 21)" "$(example_part kelvo.tx1 0 89)"
check 255 'p'                  'p=\x00\x01\x00\x09'      '[0x1]\r\n \r\n\r\n'
check 255 'p'                  'p=\x29'                  'Too large "p".\r\n'
check 255 'p'                  'p=\x00\x2d\x00'          'Too large "p".\r\n'
check 255 'p'                  'p=\x00\x01\x15'          'Too large "p".\r\n'
check 255 'p'                  'p=\x01\x00\x17'          'Too large "p".\r\n'
check 255 'p'                  'p=\x05'                  ''

# A tab inside one argument separates too.
on_windows || check 0 "$'p.anl\tq'" "p.anl=$worked"   "$listing"

# A directory cannot be opened.
begin_case; mkdir d;                     expect_run 255 'd' 'No "d".\r\n'
# A file marked read-only is printed like any other.
begin_case; put p "$worked"; chmod 0444 p; expect_run 0 'p' "$listing"
# A name reached through a symbolic link.
begin_case; put p "$worked"; ln -s p link; expect_run 0 'link' "$listing"

# A listing longer than the output buffer (4000 grids of the worked example, 168 KB) into a file,
# into a pipe whose reader comes late, so that the full buffer waits before it goes out, and into
# /dev/null, a character device that takes every block as it is made.
begin_case 0
grid_block=$(example_part kelvo.tx1 69 32)
{ printf '%b' "$clues"; printf "$(example_part kelvo.anl 19 3)%.0s" {1..4000}; } >p
{ printf '%b' "$sections"; printf "$grid_block%.0s" {1..4000}; } >long.expected
$RUNNER "$PROGRAM" p >long.actual 2>stderr.actual </dev/null
status=$?
[ "$status" -eq 0 ] || fail "long listing into a file: exit status $status, expected 0"
compare_bytes long.expected long.actual "long listing into a file"
rm -f long.actual
$RUNNER "$PROGRAM" p 2>>stderr.actual </dev/null | { sleep 0.2; cat >long.actual; }
status=${PIPESTATUS[0]}
[ "$status" -eq 0 ] || fail "long listing into a pipe: exit status $status, expected 0"
compare_bytes long.expected long.actual "long listing into a pipe"
$RUNNER "$PROGRAM" p >/dev/null 2>>stderr.actual </dev/null
status=$?
[ "$status" -eq 0 ] || fail "long listing into /dev/null: exit status $status, expected 0"
[ -s stderr.actual ] && fail "long listing: wrote to the error stream: $(head -c 200 stderr.actual)"

# A failed write to standard output: nothing more, and status 255.
begin_case 0
put p "$worked"
expect_run_into_full_disk 255 'p'

# A closed pipe is a failed write (status 255), never a death by SIGPIPE.
begin_case 0
{
  printf '\x08\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'
  head -c 200000 /dev/zero
} >p
statuses=$( ($RUNNER "$PROGRAM" p </dev/null 2>/dev/null; echo "$?" >status) | head -c 1 >/dev/null; cat status)
[ "$statuses" -eq 255 ] || fail "closed pipe: exit status $statuses, expected 255"

# Standard output closed before the start: the listing cannot be written (status 255), and the
# puzzle file, opened meanwhile, is not taken for standard output.
begin_case 0
put p "$worked"
$RUNNER "$PROGRAM" p >&- 2>stderr.actual </dev/null
status=$?
[ "$status" -eq 255 ] || fail "closed standard output: exit status $status, expected 255"
cmp -s p "$SOURCE_DIR/examples/kelvo.anl" || fail "closed standard output: the puzzle file changed"

# Windows: the command line as typed. Quotation marks are bytes of a name like any other, and the
# program's own name ends at the first blank or tab outside quotes. cmd redirects the output into
# a file, CR LF and all, and sees the exit status.
if on_windows; then
  #           errorlevel command line      files             standard output
  check_typed 0   'PROG p.anl'             "p.anl=$worked"   "$listing"
  check_typed 255 'PROG "p.anl more"'      "p.anl=$worked"   'No ""p.anl".\r\n'
  check_typed 255 'PROG "p.anl"'           "p.anl=$worked"   'No ""p.anl"".\r\n'
  check_typed 0   $'PROG\tp.anl\tmore'     "p.anl=$worked"   "$listing"
  check_typed 0   '"PROG" p.anl'           "p.anl=$worked"   "$listing"
  check_typed 0   '"PROG"'                 "kelvo.anl=$worked" "$listing"
fi

# Windows: Ctrl-C (Wine hands a SIGINT to the program's console handler, on a thread of its own)
# while kv_show waits for more of a FIFO: the listing buffered so far is written out, whole, and
# the status is 255. A break that comes before kv_show has read what the FIFO holds gives less:
# then the case is run again with a longer wait.
if on_windows; then
  begin_case 0
  { printf '\x08\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'; head -c 3000 /dev/urandom; } >p
  $RUNNER "$PROGRAM" p >whole </dev/null 2>/dev/null
  for pause in 1 4 16; do
    rm -f f out
    mkfifo f
    (cat p && exec sleep $((pause + 20))) >f &
    writer=$!
    $RUNNER "$PROGRAM" f >out </dev/null 2>/dev/null &
    program=$!
    sleep "$pause"
    kill -INT "$program"
    wait "$program"
    status=$?
    kill "$writer"
    cmp -s whole out && [ "$status" -eq 255 ] && break
    if ! cmp -s out <(head -c "$(wc -c <out)" whole); then
      fail "break: the output is not the start of the listing"
      break
    fi
  done
  cmp -s whole out || fail "break: $(wc -c <out) bytes of the listing's $(wc -c <whole) written"
  [ "$status" -eq 255 ] || fail "break: exit status $status, expected 255"
fi

# ---- Faults from outside ----
if faults_run_here; then
  # A break while the program waits for the rest of the puzzle file: what it had produced, the
  # clue sections and the grid line of the row it had read, is in the file, and the status is 255.
  begin_case 0
  mkfifo p
  start_program p
  exec 3<>p
  printf "${clues}\xd0" >&3
  break_and_expect 255 "${sections}${first_grid_row}"
  exec 3>&-

  # A break while the program waits for a writer to open the FIFO: nothing, status 255.
  begin_case 0
  mkfifo p
  start_program p
  break_and_expect 255 ''

  # Started with SIGINT ignored, as a background job is, the program lets a break pass by and
  # prints the whole listing once the FIFO brings the rest.
  begin_case 0
  mkfifo p
  $RUNNER "$PROGRAM" p >stdout.actual 2>stderr.actual </dev/null &
  running=$!
  exec 3<>p
  printf "${clues}\xd0" >&3
  wait_until_asleep
  kill -INT "$running"
  sleep 0.1
  printf '\x80\xb0' >&3
  exec 3>&-
  wait_for_end
  check_ending "a break ignored" 0 $? "$listing"

  # A file that an ordinary user may not read cannot be opened.
  begin_case 0
  put_unreadable p "$worked"
  expect_run_as_ordinary_user 255 'p' 'No "p".\r\n'

  # A path through a missing directory, and one through a file.
  check 255 'gone/p.anl' '' 'No "gone/p.anl".\r\n'
  check 255 'p/q.anl' "p=$worked" 'No "p/q.anl".\r\n'

  # The missing-file message into a full disk or a closed pipe: still 255.
  begin_case 0
  expect_run_into_full_disk 255 'gone'
  begin_case 0
  expect_run_into_closed_pipe 255 'gone'

  # A listing longer than the file-size limit: the listing stops at the limit, silently, and the
  # status is 255. The example's clues with 100 cell grids make a listing of 3 KiB.
  begin_case 0
  grid=$(example_part kelvo.anl 19 3)
  put p.anl "$clues$(for _ in {1..100}; do printf '%s' "$grid"; done)"
  $RUNNER "$PROGRAM" p.anl >whole.tx1 </dev/null || fail "the whole listing was not printed"
  expect_run_past_file_size_limit 255 'p.anl' -
  if [ ! -s stdout.actual ] || [ "$(wc -c <stdout.actual)" -ge "$(wc -c <whole.tx1)" ] ||
    ! head -c "$(wc -c <stdout.actual)" whole.tx1 | cmp -s - stdout.actual; then
    fail "past the file-size limit: the listing is not the whole one cut at the limit"
  fi

  # A whole small listing, held in the buffer to the end, whose last write-out fails: 255.
  begin_case 0
  put p "$clues"
  expect_run_into_closed_pipe 255 'p'
  begin_case 0
  put p "$clues"
  expect_run_into_full_disk 255 'p'

  # Onto a pseudo-terminal, the everyday case (its output processing off, so that the bytes come
  # through as written): each grid block shows as soon as it is made, while the program still
  # waits for the rest of its file.
  if command -v script >/dev/null; then
    begin_case 0
    mkfifo p
    script -qfec "stty -opost; exec '$PROGRAM' p" /dev/null >stdout.actual 2>stderr.actual \
      </dev/null &
    running=$!
    exec 3<>p
    bytes_of "$worked" >&3
    bytes_of "$listing" >shown.expected
    wait_for_bytes stdout.actual "$(wc -c <shown.expected)"
    compare_bytes shown.expected stdout.actual "the terminal, before the file's end"
    printf '\xff\x00\x10' >&3
    exec 3>&-
    wait_for_end
    check_ending "onto a terminal" 0 $? -
    printf '\x81\xa1\x81\xa1\x81\xa1\x81\xa1\r\n\x81\x45\x81\x45\x81\x45\x81\x45\r\n%b' \
      '\x81\x45\x81\x45\x81\x45\x81\xa1\r\n\r\n' >>shown.expected
    compare_bytes shown.expected stdout.actual "the terminal"
  else
    echo "skipped (line $LINENO): no script command for a pseudo-terminal"
  fi
fi

report
