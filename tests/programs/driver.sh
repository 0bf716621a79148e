# The table driver for the programs' tests; sourced by each *_cases.sh script.
#
# Usage of a case script: bash show_cases.sh PROGRAM [SOURCE_DIR]
# KV_RUNNER, when set, is put in front of the program (for example wine). Each script holds its
# program's table of cases and, behind it, the program's fault cases.
#
# A case is one line:
#   check STATUS 'ARGUMENTS' 'FILES' 'EXPECTED'
# STATUS is the exit status; ARGUMENTS are split as the shell splits them ("a b" is one argument);
# FILES are NAME=BYTES words written into a fresh directory before the run; EXPECTED is standard
# output. BYTES and EXPECTED are printf %b texts (\x0d\x0a, \r\n), or @PATH for the bytes of a file
# under SOURCE_DIR. After a case, expect_file NAME BYTES and expect_no_file NAME look at what the
# run left behind. Cases that need more set-up use begin_case, put and expect_run themselves.
# $worked, $listing, $clues, $sections and $first_grid_row are the worked example and parts of it.
# On a mismatch the expected and actual bytes are shown as hex dumps side by side.
#
# KV_HOST=windows says that the programs are Windows programs (run under KV_RUNNER, Wine): case
# lines that cannot hold there are skipped under `on_windows`, and check_typed runs a command line
# as it is typed at the Windows command prompt.

set -u
PROGRAM=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
SOURCE_DIR=$(cd "${2:-$(dirname "${BASH_SOURCE[0]}")/../..}" && pwd)
RUNNER=${KV_RUNNER:-}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/kv_cases.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# How many steps of 0.01 s the driver waits, at most, for a program to do what a case waits for
# (start, sleep on its input, end, write its bytes): at least a minute, far more than any of them
# takes on a loaded machine of two cores; only a program that hangs uses it up.
patience=6000

passed=0
failed=0
case_number=0
case_line=0
case_ok=1

# The bytes that a BYTES or EXPECTED text stands for, on standard output.
bytes_of() {
  case $1 in
    @*) cat "$SOURCE_DIR/${1#@}" ;;
    *) printf '%b' "$1" ;;
  esac
}

# BYTES texts of parts of the worked example, read from its files under examples/: the bytes of
# FILE from offset FROM on, COUNT of them, each as \xHH.
example_part() {
  od -An -tx1 -v -j "$2" -N "$3" "$SOURCE_DIR/examples/$1" | tr -d ' \n' | sed 's/../\\x&/g'
}
worked=@examples/kelvo.anl # the puzzle file: 19 clue bytes and one cell grid of 3 bytes
listing=@examples/kelvo.tx1 # its listing: 69 bytes of clue sections, then the grid block
clues=$(example_part kelvo.anl 0 19)
sections=$(example_part kelvo.tx1 0 69)
first_grid_row=$(example_part kelvo.tx1 69 10)
# A name is cut to 72 bytes.
name72=$(printf 'n%.0s' {1..72})
name80=$(printf 'n%.0s' {1..80})

# Ends the case before, and starts a new one in a fresh, empty directory.
begin_case() {
  finish_case
  case_number=$((case_number + 1))
  case_line=${BASH_LINENO[${1:-0}]}
  case_ok=1
  mkdir "$WORK/$case_number"
  cd "$WORK/$case_number" || exit 2
}

finish_case() {
  [ "$case_number" -eq 0 ] && return
  if [ "$case_ok" -eq 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

fail() {
  echo "FAIL (line $case_line): $*"
  case_ok=0
}

put() { bytes_of "$2" >"$1"; }

# Compares two files; on a mismatch shows both as hex dumps.
compare_bytes() {
  if ! cmp -s "$1" "$2"; then
    fail "$3 differs (expected | actual):"
    paste -d'|' <(od -An -tx1 -v -w16 "$1") <(od -An -tx1 -v -w16 "$2") | sed 's/^/    /'
  fi
}

# Runs the program in the case's directory and checks its status and standard output.
expect_run() {
  local status=$1 arguments=$2 expected=$3 actual
  eval "set -- $arguments"
  $RUNNER "$PROGRAM" "$@" >stdout.actual </dev/null 2>stderr.actual
  actual=$?
  [ "$actual" -eq "$status" ] || fail "exit status $actual, expected $status"
  bytes_of "$expected" >stdout.expected
  compare_bytes stdout.expected stdout.actual "standard output"
  [ -s stderr.actual ] && fail "wrote to the error stream: $(head -c 200 stderr.actual)"
  rm -f stdout.expected stdout.actual stderr.actual
}

check() {
  begin_case 1
  local - entry
  set -f
  for entry in $3; do put "${entry%%=*}" "${entry#*=}"; done
  expect_run "$1" "$2" "$4"
}

expect_file() {
  if [ ! -f "$1" ]; then
    fail "$1 was not written"
    return
  fi
  bytes_of "$2" >"$WORK/expected.file"
  compare_bytes "$WORK/expected.file" "$1" "$1"
}

expect_no_file() { [ ! -e "$1" ] || fail "$1 exists"; }

on_windows() { [ "${KV_HOST:-}" = windows ]; }

# Windows only: check_typed STATUS 'LINE' 'FILES' 'EXPECTED' runs LINE, a command line in which
# PROG stands for the program, from a batch file that cmd runs. So the program gets its command
# tail exactly as LINE has it (Wine would build a command line of its own from separate arguments,
# quoting them). cmd redirects standard output into a file, and STATUS is the %errorlevel% that
# cmd sees.
check_typed() {
  begin_case 1
  local - entry program actual
  set -f
  for entry in $3; do put "${entry%%=*}" "${entry#*=}"; done
  program=$(basename "$PROGRAM")
  cp "$PROGRAM" "$program"
  printf '@echo off\r\n%s >stdout.actual\r\n>status.actual echo %%errorlevel%%\r\n' \
    "${2//PROG/$program}" >typed.bat
  $RUNNER cmd /c typed.bat </dev/null >/dev/null 2>stderr.actual
  actual=$(tr -d ' \r\n' <status.actual)
  [ "$actual" = "$1" ] || fail "errorlevel $actual, expected $1"
  bytes_of "$4" >stdout.expected
  compare_bytes stdout.expected stdout.actual "standard output"
  [ -s stderr.actual ] && fail "wrote to the error stream: $(head -c 200 stderr.actual)"
  rm -f stdout.expected stdout.actual stderr.actual status.actual typed.bat "$program"
}

# Windows only: gives NAME a file attribute (set_attribute +h NAME: hidden, +r read-only, +s
# system) and says whether it holds: under Wine a hidden or system mark needs a file system with
# extended attributes.
set_attribute() {
  $RUNNER attrib "$1" "$2" >/dev/null 2>&1
  has_attribute "${1#+}" "$2"
}

# Windows only: whether NAME has the attribute (h, r, s, a) that attrib shows before its path.
has_attribute() {
  local shown
  shown=$($RUNNER attrib "$2" 2>/dev/null)
  shown=${shown%%:\\*}
  [[ ${shown%?} == *"${1^^}"* ]]
}

# Windows only: expect_attributes_kept 'ARGUMENTS' 'FILES' TO WRITTEN, two cases for a program
# that writes the file TO, given the files FILES (as check takes them): over an existing TO that
# is hidden it writes WRITTEN and the mark stays; a read-only TO is refused ("Can't write") and
# stays as it was. The program tells a read-only file by its attribute, so this holds for root
# too, whom Wine, unlike Windows, would let write the file.
expect_attributes_kept() {
  local arguments=$1 files=$2 to=$3 written=$4
  local - entry
  set -f
  begin_case 1
  for entry in $files; do put "${entry%%=*}" "${entry#*=}"; done
  put "$to" 'an older and longer puzzle file'
  if set_attribute +h "$to"; then
    expect_run 0 "$arguments" ''
    expect_file "$to" "$written"
    has_attribute h "$to" || fail "$to is no longer hidden"
  fi
  begin_case 1
  for entry in $files; do put "${entry%%=*}" "${entry#*=}"; done
  put "$to" "$worked"
  if set_attribute +r "$to"; then
    expect_run 255 "$arguments" "Can't write \"$to\".\r\n"
    expect_file "$to" "$worked"
  fi
}

# ---- Faults from outside: a keyboard break while the program waits on a FIFO, inputs it cannot
# read, outputs it cannot write ----

# Whether the fault cases can run here, and if not, says so. They send signals to the program's
# own process and watch it through /proc: they need a Linux build run directly, not one run
# through KV_RUNNER.
faults_run_here() {
  [ -z "$RUNNER" ] && [ -r /proc/self/stat ] && return 0
  echo "skipped: the fault cases need the program run directly on Linux"
  return 1
}

# Starts the program in the background with the case's standard output and error in files, its pid
# in $running. A non-interactive bash starts a background job with SIGINT ignored, and the
# programs keep a break that came in ignored ignored (as a background job should); so the program
# is started through env --default-signal=INT, which gives it SIGINT at its default again.
start_program() {
  env --default-signal=INT $RUNNER "$PROGRAM" "$@" >stdout.actual 2>stderr.actual </dev/null &
  running=$!
}

# Waits until the running program sleeps: after every byte handed to it has been taken from the
# FIFO, the only place where it sleeps is its wait for more. Gives up after $patience steps.
# The cases open their end of a FIFO for reading and writing (exec 3<>FIFO), which on Linux never
# waits for the other end, so a program that died early cannot hang the case.
wait_until_asleep() {
  local state tries=0
  while [ $tries -lt $patience ]; do
    state=$(sed -n 's/^[0-9]* (.*) \([A-Z]\).*/\1/p' "/proc/$running/stat" 2>/dev/null)
    [ "$state" = S ] && return 0
    sleep 0.01
    tries=$((tries + 1))
  done
  fail "the program never waited for more input"
}

# Waits up to $patience steps for the running program to end, then kills it; gives its exit
# status.
wait_for_end() {
  local tries=0
  while kill -0 "$running" 2>/dev/null && [ $tries -lt $patience ]; do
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

# Sends SIGINT to the running program after SECONDS, and gives its exit status; fails when it had
# ended before, or does not end within $patience steps of the break.
break_after() {
  sleep "$1"
  if kill -0 "$running" 2>/dev/null; then kill -INT "$running"; else fail "the search ended first"; fi
  wait_for_end 2>/dev/null # its status, when it is a child of this shell
}

# ---- On a terminal: a pseudo-terminal that `script` makes, with no translation of line ends ----

# Whether the program can run on a pseudo-terminal here: directly (not through KV_RUNNER), with
# `script` to make the terminal and perl to take its log apart.
terminals_here() { [ -z "$RUNNER" ] && command -v script >/dev/null && command -v perl >/dev/null; }

# on_terminal ARGUMENTS... runs the program so, what it wrote kept in terminal.log;
# shown_on_terminal then writes that into shown, without the lines that `script` adds around it.
on_terminal() {
  script -q -e -c "stty -opost; exec $(printf '%q ' "$PROGRAM" "$@")" terminal.log \
    </dev/null >/dev/null
}
shown_on_terminal() {
  perl -0777 -pe 's/\A[^\n]*\n//; s/\nScript done[^\n]*\n\z//' terminal.log >shown
}

# Runs the program on a terminal and checks its status and what the terminal showed.
expect_run_on_terminal() {
  local status=$1 arguments=$2 expected=$3 actual
  eval "set -- $arguments"
  on_terminal "$@"
  actual=$?
  shown_on_terminal
  [ "$actual" -eq "$status" ] || fail "on a terminal: exit status $actual, expected $status"
  compare_bytes <(bytes_of "$expected") shown "the terminal"
}

# break_on_terminal SECONDS ARGUMENTS... runs the program as on_terminal does, sends it SIGINT
# after SECONDS (break_after), and gives the exit status of `script`, which is the program's.
break_on_terminal() {
  local seconds=$1 terminal tries
  shift
  # As start_program does, with SIGINT at its default again for the background job.
  env --default-signal=INT script -q -e -c "stty -opost; exec $(printf '%q ' "$PROGRAM" "$@")" \
    terminal.log </dev/null >/dev/null &
  terminal=$!
  # The break goes to the program itself, the one child of `script`, once it has started.
  for ((tries = 0; tries < patience; tries++)); do
    running=$(cat "/proc/$terminal/task/$terminal/children" 2>/dev/null)
    [ -n "$running" ] && [ "$(readlink "/proc/${running%% *}/exe")" = "$PROGRAM" ] && break
    sleep 0.01
  done
  running=${running%% *}
  if [ -n "$running" ]; then
    break_after "$seconds"
  else
    fail "break on a terminal: the program did not start"
  fi
  wait "$terminal"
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

# Runs the program in a subshell whose file-size limit (ulimit -f, in KiB in bash) is 1 KiB, below
# the size of the file that it writes, and checks how it ended: the write past the limit fails
# like any other failed write, rather than ending the program by SIGXFSZ. Standard output is a
# file under the same limit; the messages stay far below it.
expect_run_past_file_size_limit() {
  local status=$1 arguments=$2 expected=$3
  eval "set -- $arguments"
  (ulimit -f 1 && exec $RUNNER "$PROGRAM" "$@") >stdout.actual 2>stderr.actual </dev/null
  check_ending "past the file-size limit" "$status" $? "$expected"
}

# Waits up to $patience steps until FILE holds at least SIZE bytes.
wait_for_bytes() {
  local tries=0
  while [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -lt "$2" ] && [ $tries -lt $patience ]; do
    sleep 0.01
    tries=$((tries + 1))
  done
}

# Opens FIFO NAME on descriptor 3 for reading and writing and fills it until a write would wait;
# how many bytes it holds is in $filled. A program that writes into it then waits for room.
fill_fifo() {
  exec 3<>"$1"
  dd if=/dev/zero of="$1" bs=4096 count=1024 oflag=nonblock 2>dd.log
  filled=$(sed -n 's/^\([0-9]*\) bytes.*/\1/p' dd.log)
}

# Sends SIGINT to the running program while it waits for room in the FIFO that fill_fifo filled,
# then reads the FIFO out: the zero bytes that filled it must be followed by EXPECTED, the bytes
# that the program still held, and the program must end with status 255 and print nothing.
break_and_expect_in_fifo() {
  local expected=$1
  wait_until_asleep
  kill -INT "$running"
  bytes_of "$expected" >held.expected
  timeout $((patience / 100)) head -c $((filled + $(wc -c <held.expected))) <&3 >fifo.actual
  wait_for_end
  check_ending "after the break" 255 $? ''
  { head -c "$filled" /dev/zero; cat held.expected; } >fifo.expected
  compare_bytes fifo.expected fifo.actual "what reached the FIFO"
  exec 3>&-
}

# Prints the closing count and gives the script's exit status.
report() {
  finish_case
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
