# The programs under faults from outside: a keyboard break while they wait on a FIFO, inputs that
# cannot be read, outputs that cannot be written. Usage: bash fault_cases.sh PROGRAM [SOURCE_DIR]
# The cases for the program named by PROGRAM's file name run.
source "$(dirname "${BASH_SOURCE[0]}")/driver.sh"

# The cases send signals to the program's own process and watch it through /proc: they need a
# Linux build run directly, not one run through KV_RUNNER. Exit status 77 tells CTest "skipped".
if [ -n "$RUNNER" ] || [ ! -r /proc/self/stat ]; then
  echo "skipped: the fault cases need the program run directly on Linux"
  exit 77
fi

worked=@examples/kelvo.anl
listing=@examples/kelvo.tx1
clues='\x04\x03\x02\x02\x01\x01\x01\x02\x01\x02\x01\x03\x01\x01\x01\x01\x02\x01\x01'
sections='[4x3]\r\n\x81\xa0\x81\xa0\x81\xa0\x81\xa0 2\xa51\r\n\x81\xa0\x81\xa0\x81\xa0\x81\xa0 1\r\n\x81\xa0\x81\xa0\x81\xa0\x81\xa0 1\xa52\r\n 3 1 1 1\r\n       1\r\n\r\n'
first_grid_row='\x81\xa1\x81\xa1\x81\x45\x81\xa1\r\n'

# ---- Helpers ----

# Starts the program in the background with the case's standard output and error in files, its pid
# in $running. A non-interactive bash starts a background job with SIGINT ignored, and the
# programs keep a break that came in ignored ignored (as a background job should); so the program
# is started through env --default-signal=INT, which gives it SIGINT at its default again.
start_program() {
  env --default-signal=INT $RUNNER "$PROGRAM" "$@" >stdout.actual 2>stderr.actual </dev/null &
  running=$!
}

# Waits until the running program sleeps: after every byte handed to it has been taken from the
# FIFO, the only place where it sleeps is its wait for more. Gives up after 10 seconds.
# The cases open their end of a FIFO for reading and writing (exec 3<>FIFO), which on Linux never
# waits for the other end, so a program that died early cannot hang the case.
wait_until_asleep() {
  local state tries=0
  while [ $tries -lt 1000 ]; do
    state=$(sed -n 's/^[0-9]* (.*) \([A-Z]\).*/\1/p' "/proc/$running/stat" 2>/dev/null)
    [ "$state" = S ] && return 0
    sleep 0.01
    tries=$((tries + 1))
  done
  fail "the program never waited for more input"
}

# Waits up to 10 seconds for the running program to end, then kills it; gives its exit status.
wait_for_end() {
  local tries=0
  while kill -0 "$running" 2>/dev/null && [ $tries -lt 1000 ]; do
    sleep 0.01
    tries=$((tries + 1))
  done
  if kill -0 "$running" 2>/dev/null; then
    fail "the program did not end"
    kill -KILL "$running"
  fi
  wait "$running"
}

# Checks how a run ended: its exit status ACTUAL against STATUS, its standard output (in
# stdout.actual) against EXPECTED unless that is -, and that its error stream stayed empty.
check_ending() {
  local what=$1 status=$2 actual=$3 expected=$4
  [ "$actual" -eq "$status" ] || fail "$what: exit status $actual, expected $status"
  if [ "$expected" != - ]; then
    bytes_of "$expected" >stdout.expected
    compare_bytes stdout.expected stdout.actual "standard output"
  fi
  [ -s stderr.actual ] && fail "$what: wrote to the error stream: $(head -c 200 stderr.actual)"
}

# Sends SIGINT to the running program and checks how it ended and what it wrote.
break_and_expect() {
  wait_until_asleep
  kill -INT "$running"
  wait_for_end
  check_ending "after the break" "$1" $? "$2"
}

# Runs COMMAND... with the rights of an ordinary user: as it is when this script is not run by
# root, through setpriv as nobody (user and group 65534) when it is. Gives 1 when neither can be
# done here.
as_ordinary_user() {
  if [ "$(id -u)" -ne 0 ]; then
    "$@"
  elif command -v setpriv >/dev/null &&
    setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$PROGRAM" 2>/dev/null; then
    setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
  else
    return 1
  fi
}

# A file that an ordinary user cannot read, in a directory that an ordinary user may enter.
put_unreadable() {
  chmod 0755 "$WORK" .
  put "$1" "$2"
  chmod 0000 "$1"
}

# Runs the program as an ordinary user and checks its status and standard output, or says why it
# cannot.
expect_run_as_ordinary_user() {
  local status=$1 arguments=$2 expected=$3
  if ! as_ordinary_user true; then
    echo "skipped (line $case_line): no ordinary user to run as"
    return
  fi
  eval "set -- $arguments"
  as_ordinary_user $RUNNER "$PROGRAM" "$@" >stdout.actual 2>stderr.actual </dev/null
  check_ending "as an ordinary user" "$status" $? "$expected"
}

# Runs the program with standard output a pipe whose reader has already gone, and checks that it
# ends with STATUS rather than by SIGPIPE.
expect_run_into_closed_pipe() {
  local status=$1 arguments=$2 actual
  eval "set -- $arguments"
  exec 5> >(:)
  wait $!
  $RUNNER "$PROGRAM" "$@" >&5 2>stderr.actual </dev/null
  actual=$?
  exec 5>&-
  check_ending "into a closed pipe" "$status" "$actual" -
}

# Runs the program with standard output /dev/full and checks its exit status.
expect_run_into_full_disk() {
  local status=$1 arguments=$2
  eval "set -- $arguments"
  $RUNNER "$PROGRAM" "$@" >/dev/full 2>stderr.actual </dev/null
  check_ending "into /dev/full" "$status" $? -
}

# ---- kv_show ----

show_faults() {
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
}

# ---- kv_make ----
# Every refusal, and a break, leaves an existing puzzle file as it was.

make_faults() {
  # A break while the program waits for the rest of the listing: status 255, nothing printed, and
  # the puzzle file untouched, since it is created only once the listing has been read whole.
  begin_case 0
  put p.anl "$worked"
  mkfifo p.tx1
  start_program p.tx1 p.anl
  exec 3<>p.tx1
  printf '[4x3]\r\n\x81\xa0\x81\xa0\x81\xa0\x81\xa0 2\xa51\r\n' >&3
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
}

# ---- kv_widen ----
# Every refusal, and a break, leaves an existing widened file as it was.

widen_faults() {
  local usage='Usage : kv_widen READFILE [WRITEFILE]\r\n'
  local one="\x01$(printf '\\x%02x' {1..162})"
  local wide="$one$(printf '\\x00%.0s' {1..60})"
  local kept='keep\x00me'

  # A break while the program waits for a reader of the widened file, a FIFO: status 255, and the
  # record file as it was.
  begin_case 0
  put rec "$one"
  mkfifo out
  start_program rec out
  break_and_expect 255 ''
  expect_file rec "$one"

  # A record file that is no regular file or cannot be reached.
  begin_case; mkdir d; put out "$kept"; expect_run 0 'd out' "d not found !\r\n$usage"
  expect_file out "$kept"
  check 0 'gone/rec out' "out=$kept" "gone/rec not found !\r\n$usage"
  expect_file out "$kept"
  check 0 'out/rec out' "out=$kept" "out/rec not found !\r\n$usage"
  expect_file out "$kept"
  check 0 '/dev/zero out' "out=$kept" "/dev/zero not found !\r\n$usage"
  expect_file out "$kept"
  check 0 'rec rec' "rec=$one" "File name error !\r\n$usage"
  expect_file rec "$one"

  # A record file that an ordinary user may not read: found, but it cannot be opened.
  begin_case 0
  put out "$kept"
  put_unreadable rec "$one"
  expect_run_as_ordinary_user 0 'rec out' "File open error !\r\n$usage"
  expect_file out "$kept"

  # A widened file that an ordinary user may not write: reported, and left as it was.
  begin_case 0
  put rec "$one"
  put_unreadable out "$kept"
  chmod 0444 rec out
  expect_run_as_ordinary_user 255 'rec out' "File write error !\r\n$usage"
  expect_file out "$kept"

  # Messages into a full disk or a closed pipe: the status they would have had.
  begin_case 0
  expect_run_into_full_disk 0 'gone out'
  begin_case 0
  expect_run_into_closed_pipe 0 'gone out'
  begin_case 0
  put rec "$one"
  expect_run_into_closed_pipe 255 'rec /dev/full'
  # A successful run prints nothing, so a full disk on standard output changes nothing.
  begin_case 0
  put rec "$one"
  expect_run_into_full_disk 0 'rec out'
  expect_file out "$wide"
}

# ---- kv_solve ----
# Every refusal, and a break, leaves an existing file of solutions as it was.

solve_faults() {
  local verdict='One solution, solvable line by line.\r\n'
  local solved="$clues\xd0\x80\xb0"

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
}

case $(basename "$PROGRAM") in
  kv_show*) show_faults ;;
  kv_make*) make_faults ;;
  kv_widen*) widen_faults ;;
  kv_solve*) solve_faults ;;
  *)
    echo "no fault cases for $(basename "$PROGRAM")"
    exit 2
    ;;
esac

report
