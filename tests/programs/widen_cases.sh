# kv_widen, run as a user runs it. Usage: bash widen_cases.sh KV_WIDEN [SOURCE_DIR]
source "$(dirname "${BASH_SOURCE[0]}")/driver.sh"

usage='Usage : kv_widen READFILE [WRITEFILE]\r\n'
name_error="File name error !\r\n$usage"
format_error="File format error !\r\n$usage"
no_data="No data error !\r\n$usage"
write_error="File write error !\r\n$usage"
kept='keep\x00me' # a widened file from before, to be left as it was
# A record file of one record, bytes 0x01 to 0xA2, and its widened file.
one="\x01$(printf '\\x%02x' {1..162})"
wide="$one$(printf '\\x00%.0s' {1..60})"
n60=$(printf 'n%.0s' {1..60})
n61=$(printf 'n%.0s' {1..61})

# rec: the count byte COUNT, then SIZE - 1 random bytes; nothing at all for SIZE 0.
make_record_file() {
  : >rec
  [ "$2" -gt 0 ] || return 0
  printf "\\x$(printf %02x "$1")" >rec
  head -c $(($2 - 1)) /dev/urandom >>rec
}

# wide.expected: what widening rec gives, built from its pieces: the count kept, then each kept
# record followed by 60 zero bytes.
make_expected_widened() {
  local count kept i parts=()
  count=$(od -An -tu1 -N1 rec)
  kept=$((count < 140 ? count : 140))
  tail -c +2 rec | split -b 162 -a 3 -d - record.
  head -c 60 /dev/zero >padding
  for ((i = 0; i < kept; i++)); do parts+=("$(printf 'record.%03d' "$i")" padding); done
  { printf "\\x$(printf %02x "$kept")"; cat "${parts[@]}"; } >wide.expected
}

expect_same_bytes() {
  if [ -f "$2" ]; then compare_bytes "$1" "$2" "$2"; else fail "$2 was not written"; fi
}

# widen_case COUNT SIZE EXPECTED: runs `kv_widen rec out` on such a record file. An empty
# EXPECTED means the run prints nothing and writes the widened file; otherwise it prints
# EXPECTED and creates nothing.
widen_case() {
  begin_case 1
  make_record_file "$1" "$2"
  expect_run 0 'rec out' "$3"
  if [ -z "$3" ]; then
    make_expected_widened
    expect_same_bytes wide.expected out
  else
    expect_no_file out
  fi
}

#          count size   standard output
widen_case 0     0      "$format_error"
widen_case 0     1      "$no_data"
widen_case 0     163    "$format_error"
widen_case 1     1      "$format_error"
widen_case 1     163    ''
widen_case 2     324    "$format_error"
widen_case 2     325    ''
widen_case 2     326    "$format_error"
widen_case 140   22681  ''
widen_case 141   22681  "$format_error"
widen_case 141   22843  ''
widen_case 255   41310  "$format_error"
widen_case 255   41311  ''

# The names.
#     status args                 files                   standard output
check 0   ''                      "rec=$one"              "$name_error"
check 0   'kv_widen.tmp'          "kv_widen.tmp=$one"     "$name_error"
expect_file kv_widen.tmp "$one"
check 0   'rec rec'               "rec=$one"              "$name_error"
check 0   "${name72}x ${name72}y" "$name72=$one"          "$name_error"
expect_file "$name72" "$one"
check 0   'rec'                   "rec=$one"              ''
expect_file kv_widen.tmp "$wide"
check 0   'rec out extra'         "rec=$one"              ''
expect_file out "$wide"
expect_no_file extra
if on_windows; then  # letter case does not tell Windows names apart: REC is rec, one file
check 0   'rec REC'               "rec=$one"              "$name_error"
expect_file rec "$one"
else
check 0   'rec REC'               "rec=$one"              ''
expect_file REC "$wide"
fi
check 0   'rec out'               "rec=$one out=old"      ''
expect_file out "$wide"

# The not-found message is cut to 72 bytes.
check 0   'gone out'              ''                      "gone not found !\r\n$usage"
check 0   "$n60"                  ''                      "$n60 not found !\r\n$usage"
check 0   "$n61"                  ''                      "$n61 not found \r\n$usage"
check 0   "${name72}more"         ''                    "$name72\r\n$usage"

# Only a regular file is found, reached through links too; hidden and read-only ones as well.
begin_case; mkdir d;                   expect_run 0 'd out' "d not found !\r\n$usage"
begin_case; mkfifo f;                  expect_run 0 'f out' "f not found !\r\n$usage"
begin_case; ln -s gone link;           expect_run 0 'link out' "link not found !\r\n$usage"
begin_case; put rec "$one"; ln -s rec link; expect_run 0 'link out' ''; expect_file out "$wide"
check 0   '.rec out'              ".rec=$one"             ''
expect_file out "$wide"
begin_case; put rec "$one"; chmod 0444 rec; expect_run 0 'rec out' ''; expect_file out "$wide"

# Two names for one file are refused like one name twice; the record file stays as it was.
begin_case; put rec "$one"; ln rec out;    expect_run 0 'rec out' "$name_error"; expect_file rec "$one"
begin_case; put rec "$one"; ln -s rec out; expect_run 0 'rec out' "$name_error"; expect_file rec "$one"
begin_case; put rec "$one"; ln -s rec kv_widen.tmp; expect_run 0 'rec' "$name_error"; expect_file rec "$one"
check 0   './rec rec'             "rec=$one"              "$name_error"
expect_file rec "$one"

# A size kept in 32 bits would take 4 GiB + 163 bytes for a valid record file of one record.
begin_case
printf '\x01' >rec
if truncate -s $(((1 << 32) + 163)) rec 2>/dev/null; then
  expect_run 0 'rec out' "$format_error"
  expect_no_file out
fi
rm -f rec

# A refused run leaves an existing WRITEFILE as it was.
check 0   'gone out'              "out=$kept"                 "gone not found !\r\n$usage"
expect_file out "$kept"
check 0   'rec out'               "rec=\x01 out=$kept"        "$format_error"
expect_file out "$kept"
check 0   'rec out'               "rec=\x00 out=$kept"        "$no_data"
expect_file out "$kept"
check 0   'rec out'               "rec= out=$kept"            "$format_error"
expect_file out "$kept"

# A widened file that cannot be written whole: status 255.
check 255 'rec /dev/full'         "rec=$one"              "$write_error"
check 255 'rec no/such/out'       "rec=$one"              "$write_error"
begin_case; put rec "$one"; mkdir out;    expect_run 255 'rec out' "$write_error"

# Permissions hold only for a user other than root.
if [ "$(id -u)" -ne 0 ]; then
  begin_case; put rec "$one"; chmod 0 rec; expect_run 0 'rec out' "File open error !\r\n$usage"
  expect_no_file out
  begin_case; put rec "$one"; put out 'keep'; chmod 0444 out
  expect_run 255 'rec out' "$write_error"
  expect_file out 'keep'
fi

# Windows: the existence test finds hidden, system and read-only files, takes a name literally
# (no wildcard patterns) and finds no device. cmd sees the status of a failed write.
if on_windows; then
  for attribute in +h +s +r; do
    begin_case; put rec "$one"
    if set_attribute $attribute rec; then expect_run 0 'rec out' ''; expect_file out "$wide"; fi
  done
  check 0   're? out'             "rec=$one"              "re? not found !\r\n$usage"
  check 0   're* out'             "rec=$one"              "re* not found !\r\n$usage"
  check 0   'NUL out'             ''                      "NUL not found !\r\n$usage"
  expect_no_file out
  check_typed 255 'PROG rec no\such\out' "rec=$one"        "$write_error"
  # An existing widened file is cut to nothing in place and keeps its attributes; a read-only one
  # cannot be written and stays as it was.
  begin_case; put rec "$one"; put out 'keep'
  if set_attribute +h out; then expect_run 0 'rec out' ''; expect_file out "$wide"; fi
  has_attribute h out || fail "out is no longer hidden"
  begin_case; put rec "$one"; put out 'keep'
  if set_attribute +r out; then expect_run 255 'rec out' "$write_error"; fi
  expect_file out 'keep'
fi

# ---- Faults from outside ----
# Every refusal, and a break, leaves an existing widened file as it was.
if faults_run_here; then
  # A break while the program waits for a reader of the widened file, a FIFO: status 255, and the
  # record file as it was.
  begin_case 0
  put rec "$one"
  mkfifo out
  start_program rec out
  break_and_expect 255 ''
  expect_file rec "$one"

  # A break while the program, closing the widened file, a full FIFO, waits for room to write out
  # what it buffered: the whole widened record still goes out, and the status is 255.
  begin_case 0
  put rec "$one"
  mkfifo out
  fill_fifo out
  start_program rec out
  break_and_expect_in_fifo "$wide"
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
  check 0 'rec rec' "rec=$one" "$name_error"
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
  expect_run_as_ordinary_user 255 'rec out' "$write_error"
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

  # A widened file longer than the file-size limit: 5 records widen into 1,111 bytes. Reported
  # like any failed write.
  begin_case 0
  {
    printf '\x05'
    head -c $((5 * 162)) /dev/zero
  } >rec
  $RUNNER "$PROGRAM" rec whole </dev/null || fail "the whole widened file was not written"
  [ "$(wc -c <whole)" -eq 1111 ] || fail "the whole widened file is not 1,111 bytes"
  expect_run_past_file_size_limit 255 'rec out' "$write_error"
fi

report
