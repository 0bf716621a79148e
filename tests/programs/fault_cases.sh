# The programs under faults from outside: a keyboard break while they wait on a FIFO, inputs that
# cannot be read, outputs that cannot be written. Usage: bash fault_cases.sh PROGRAM [SOURCE_DIR]
# The cases for the program named by PROGRAM's file name run.
source "$(dirname "${BASH_SOURCE[0]}")/driver.sh"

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

# Sends SIGINT to the running program and checks how it ended and what it wrote.
break_and_expect() {
  local status=$1 expected=$2 actual
  wait_until_asleep
  kill -INT "$running"
  wait "$running"
  actual=$?
  [ "$actual" -eq "$status" ] || fail "after the break: exit status $actual, expected $status"
  bytes_of "$expected" >stdout.expected
  compare_bytes stdout.expected stdout.actual "standard output"
  [ -s stderr.actual ] && fail "wrote to the error stream: $(head -c 200 stderr.actual)"
}

# Runs COMMAND... with the rights of an ordinary user: as it is when this script is not run by
# root, through setpriv as nobody when it is. Gives 1 when neither can be done here.
as_ordinary_user() {
  if [ "$(id -u)" -ne 0 ]; then
    "$@"
  elif command -v setpriv >/dev/null &&
    setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$PROGRAM" 2>/dev/null; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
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

# ---- kv_show ----

show_faults() {
  # A break while the program waits for the rest of the puzzle file: what it had produced, the
  # clue sections and the grid line of the row it had read, is in the file, and the status is 255.
  begin_case 0
  mkfifo p
  start_program p
  exec 3>p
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
  exec 3>p
  printf "${clues}\xd0" >&3
  wait_until_asleep
  kill -INT "$running"
  sleep 0.1
  printf '\x80\xb0' >&3
  exec 3>&-
  wait "$running"
  status=$?
  [ "$status" -eq 0 ] || fail "a break ignored: exit status $status, expected 0"
  bytes_of "$listing" >stdout.expected
  compare_bytes stdout.expected stdout.actual "standard output"

  # A file that an ordinary user may not read cannot be opened.
  begin_case 0
  put_unreadable p "$worked"
  if as_ordinary_user true; then
    as_ordinary_user $RUNNER "$PROGRAM" p >stdout.actual 2>stderr.actual </dev/null
    status=$?
    [ "$status" -eq 255 ] || fail "unreadable: exit status $status, expected 255"
    bytes_of 'No "p".\r\n' >stdout.expected
    compare_bytes stdout.expected stdout.actual "standard output"
  else
    echo "skipped: no ordinary user to run as, so no unreadable file"
  fi

  # A path through a missing directory, and one through a file.
  check 255 'gone/p.anl' '' 'No "gone/p.anl".\r\n'
  check 255 'p/q.anl' "p=$worked" 'No "p/q.anl".\r\n'

  # The missing-file message into a full disk: still 255, nothing on the error stream.
  begin_case 0
  $RUNNER "$PROGRAM" gone >/dev/full 2>stderr.actual </dev/null
  status=$?
  [ "$status" -eq 255 ] || fail "/dev/full: exit status $status, expected 255"
  [ -s stderr.actual ] && fail "/dev/full: wrote to the error stream"
}

case $(basename "$PROGRAM") in
  kv_show*) show_faults ;;
  *)
    echo "no fault cases for $(basename "$PROGRAM")"
    exit 2
    ;;
esac

report
