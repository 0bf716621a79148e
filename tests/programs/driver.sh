# The table driver for the programs' tests; sourced by each *_cases.sh script.
#
# Usage of a case script: bash show_cases.sh PROGRAM [SOURCE_DIR]
# KV_RUNNER, when set, is put in front of the program (for example wine).
#
# A case is one line:
#   check STATUS 'ARGUMENTS' 'FILES' 'EXPECTED'
# STATUS is the exit status; ARGUMENTS are split as the shell splits them ("a b" is one argument);
# FILES are NAME=BYTES words written into a fresh directory before the run; EXPECTED is standard
# output. BYTES and EXPECTED are printf %b texts (\x0d\x0a, \r\n), or @PATH for the bytes of a file
# under SOURCE_DIR. After a case, expect_file NAME BYTES and expect_no_file NAME look at what the
# run left behind. Cases that need more set-up use begin_case, put and expect_run themselves.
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

# Prints the closing count and gives the script's exit status.
report() {
  finish_case
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
