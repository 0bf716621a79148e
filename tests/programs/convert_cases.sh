# kv_convert, run as a user runs it. Usage: bash convert_cases.sh KV_CONVERT [SOURCE_DIR]
source "$(dirname "${BASH_SOURCE[0]}")/driver.sh"

usage='Usage: kv_convert FROM TO [SIZE]\r\n'
# The worked example as a picture, in the community text format and as a bitmap.
picture='##.#\n#...\n#.##\n'
community='width 4\nheight 3\n\nrows\n2,1\n1\n1,2\n\ncolumns\n3\n1\n1\n1,1\n\ngoal "110110001011"\n'
bitmap='P1\n4 3\n1 1 0 1\n1 0 0 0\n1 0 1 1\n'

# No file written beside TO is left behind.
expect_no_leftover() {
  local left
  left=$(ls -A | grep -F '.~')
  [ -z "$left" ] || fail "left behind: $left"
}

#     status args                       files                       standard output
# From a picture to a puzzle: the clues computed, the picture kept as the cell grid.
check 0   'p.txt p.anl'                 "p.txt=$picture"            ''
expect_file p.anl "$worked"
check 0   'P.TXT Q.ANL'                 "P.TXT=$picture"            ''
expect_file Q.ANL "$worked"
# (Files with blanks in them are put one by one: the file list of check is split at blanks.)
begin_case; put p.pbm "$bitmap";        expect_run 0 'p.pbm p.non' ''
expect_file p.non "$community"
check 0   'p.txt p.anl 4x3 ignored'     "p.txt=$picture p.anl=older" ''
expect_file p.anl "$worked"
expect_no_file ignored
expect_no_leftover
# From a puzzle to a picture and to a puzzle.
check 0   'p.anl p.txt'                 "p.anl=$worked"             ''
expect_file p.txt "$picture"
check 0   'p.anl p.pbm'                 "p.anl=$worked"             ''
expect_file p.pbm "$bitmap"
begin_case; put p.non "$community";     expect_run 0 'p.non p.anl' ''
expect_file p.anl "$worked"
check 0   'p.anl q.anl'                 "p.anl=$clues"              ''
expect_file q.anl "$clues"
# A PNG written reads back to the same cells; the sheet is an SVG document.
begin_case; put p.anl "$worked"; expect_run 0 'p.anl p.png' ''
expect_run 0 'p.png p.txt' ''
expect_file p.txt "$picture"
head -c 8 p.png | od -An -tx1 | grep -q '89 50 4e 47 0d 0a 1a 0a' || fail "p.png is no PNG"
# A PNG of the worked example drawn at 2 x 2 pixels a cell, in RGB, is read one cell per block.
check 0   'p.png p.anl'                 'p.png=@tests/convert/worked_2x_rgb.png' ''
expect_file p.anl "$worked"
check 0   'p.anl p.svg'                 "p.anl=$worked"             ''
grep -q '</svg>' p.svg || fail "p.svg is no whole SVG document"
grep -q '>Answer<' p.svg || fail "p.svg has no answer"
# The ending chooses the sheet: the puzzle alone, the answer alone, in any letter case. A sheet
# of the answer needs a grid. A title and an author come along from a .non file.
check 0   'p.anl p.PUZZLE.svg'          "p.anl=$worked"             ''
grep -q '</svg>' p.PUZZLE.svg || fail "p.PUZZLE.svg is no whole SVG document"
grep -q 'Answer' p.PUZZLE.svg && fail "p.PUZZLE.svg shows the answer"
grep -q '>4 x 3<' p.PUZZLE.svg || fail "p.PUZZLE.svg does not show the size"
check 0   'p.anl p.answer.svg'          "p.anl=$worked"             ''
grep -q '>Answer<' p.answer.svg || fail "p.answer.svg is no sheet of the answer"
check 255 'p.anl p.answer.svg'          "p.anl=$clues"              'No answer in "p.anl".\r\n'
expect_no_file p.answer.svg
begin_case; put p.non "title \"Boat & sea\"\nby \"A <a@b>\"\n$community"
expect_run 0 'p.non p.puzzle.svg' ''
grep -q '>Boat &amp; sea<' p.puzzle.svg || fail "p.puzzle.svg does not show the title"
grep -q '>by A &lt;a@b&gt;<' p.puzzle.svg || fail "p.puzzle.svg does not show the author"

# Both names are needed.
check 255 ''                            ''                          "$usage"
check 255 'p.txt'                       "p.txt=$picture"            "$usage"
expect_no_leftover

# A SIZE of cells scales a picture of any size: the worked example at 2 x 2 pixels a cell, in a
# bitmap and a PNG, back to 4 x 3 cells, or to 4 across and the rows that keep its proportions.
bitmap_2x='P1 8 6\n1 1 1 1 0 0 1 1\n1 1 1 1 0 0 1 1\n1 1 0 0 0 0 0 0\n1 1 0 0 0 0 0 0\n1 1 0 0 1 1 1 1\n1 1 0 0 1 1 1 1\n'
begin_case; put p.pbm "$bitmap_2x";     expect_run 0 'p.pbm p.txt 4x3' ''
expect_file p.txt "$picture"
check 0   'p.png p.anl 4'               'p.png=@tests/convert/worked_2x_rgb.png' ''
expect_file p.anl "$worked"
# Of the right half, three of its six cells are filled: half, so filled.
check 0   'p.txt p.txt.txt 2X1'         "p.txt=$picture"            ''
expect_file p.txt.txt '##\n'
# A SIZE that is not one, or with a FROM that is not a picture: the usage line, nothing written.
for size in 0 41 1x45 4x 3x4x5 big; do
  check 255 "p.txt q.anl $size"         "p.txt=$picture"            "$usage"
  expect_no_file q.anl
done
check 255 'p.anl q.txt 4x3'             "p.anl=$worked"             "$usage"
expect_no_file q.txt
check 255 'p.non q.anl 4'               "p.non=$community"          "$usage"

# One name for both files, also once cut to 72 bytes: refused, nothing touched.
check 255 'p.anl p.anl'                 "p.anl=$worked"             'Same file "p.anl".\r\n'
expect_file p.anl "$worked"
check 255 "${name80}a ${name80}b"       ''                          "Names cut to one \"$name72\".\r\n"
check 255 "$name80 $name72"             ''                          "Names cut to one \"$name72\".\r\n"
if on_windows; then  # letter case does not tell Windows names apart: one file, refused
check 255 'P.anl p.anl'                 "P.anl=$worked"             'Same file "p.anl".\r\n'
expect_file P.anl "$worked"
else  # on POSIX they are two files
check 0   'P.anl p.anl'                 "P.anl=$worked"             ''
fi

# The kinds, told before anything is opened: FROM first, the sheet is written only.
for name in p p.tx1 p.svg p.txt.bak "${name80}.txt"; do
  check 255 "$name q.anl"               ''                          "Unknown kind of file \"${name:0:72}\".\r\n"
  expect_no_file q.anl
done
check 255 'gone.txt q'                  ''                          'Unknown kind of file "q".\r\n'
check 255 'gone.xyz q.xyz'              ''                          'Unknown kind of file "gone.xyz".\r\n'

# FROM cannot be opened: TO is left alone.
check 255 'gone.txt q.anl'              "q.anl=$worked"             'No "gone.txt".\r\n'
expect_file q.anl "$worked"
begin_case; mkdir d.txt;                expect_run 255 'd.txt q.anl' 'No "d.txt".\r\n'
expect_no_file q.anl

# A FROM that is refused leaves an existing TO as it was and writes no other file.
for refused in \
  "p.txt=#.\n#o\n|Can't read \"p.txt\", line 2, column 2." \
  "p.txt=\xe2\x96\xa0\xe2\x96\xa1o\n|Can't read \"p.txt\", line 1, column 3." \
  "p.txt=\xef\xbb\xbf#\n\n$(printf '#%.0s' {1..41})\n|Too large \"p.txt\": 41 x 3 pixels, more than 40 x 44 cells; give a SIZE such as 40x3 to scale it." \
  "p.non=width 2\nheight 1\nrows\n1\ncolumns\n1\n0\ngoal \"100\"\n|Can't read \"p.non\", line 8, column 9." \
  "p.non=width 1\nheight 1\nrows\n 1, x\n|Can't read \"p.non\", line 4, column 5." \
  "p.non=width 1\nheight 1\ncolumns\n1\n|Can't read \"p.non\"." \
  "p.non=width 1\nheight 1\ncolor a #ff0000\nrows\n1a\n|Colours in \"p.non\"." \
  "p.non=width 1\nheight 45\n|Too large \"p.non\"." \
  "p.pbm=P1 2 2 1 0 1|Can't read \"p.pbm\"." \
  "p.pbm=P4 41 1\n|Too large \"p.pbm\": 41 x 1 pixels, more than 40 x 44 cells; give a SIZE such as 40x1 to scale it." \
  "p.pbm=P1 200 400\n|Too large \"p.pbm\": 200 x 400 pixels, more than 40 x 44 cells; give a SIZE such as 22x44 to scale it." \
  "p.pbm=P1 4097 1\n|Too large \"p.pbm\": more than 4096 x 4096 pixels." \
  "p.png=\x89PNG\r\n\x1a\n|Can't read \"p.png\"." \
  "p.png=@tests/convert/worked_2x_truncated.png|Can't read \"p.png\"." \
  "p.png=@tests/convert/black_41x1.png|Too large \"p.png\": 41 x 1 pixels, more than 40 x 44 cells; give a SIZE such as 40x1 to scale it." \
  "p.anl=\x04\x03\x02|Can't read \"p.anl\"." \
  "p.anl=\x29\x01|Too large \"p.anl\"."; do
  file=${refused%%|*}  # NAME=BYTES|MESSAGE
  begin_case
  put "${file%%=*}" "${file#*=}"
  put q.anl "$worked"
  expect_run 255 "${file%%=*} q.anl" "${refused#*|}\r\n"
  expect_file q.anl "$worked"
  expect_no_leftover
done

# With a SIZE: a width whose rows, keeping the proportions, pass the limit, and a picture past the
# pixel limit.
check 255 'p.txt q.anl 20'              'p.txt=#\n#\n#\n'            'Too large "p.txt": 1 x 3 pixels, more than 40 x 44 cells; give a SIZE such as 15x44 to scale it.\r\n'
expect_no_file q.anl
begin_case; put p.pbm 'P4 1 5000\n'
expect_run 255 'p.pbm q.anl 40x40' 'Too large "p.pbm": more than 4096 x 4096 pixels.\r\n'
expect_no_file q.anl

# A puzzle without a cell grid has no picture to give.
for kind in txt pbm png; do
  check 255 "p.anl q.$kind"             "p.anl=$clues"              'No picture in "p.anl".\r\n'
  expect_no_file "q.$kind"
done
begin_case; put p.non 'width 1\nheight 1\nrows\n1\ncolumns\n1\n'
expect_run 255 'p.non q.txt' 'No picture in "p.non".\r\n'

# TO cannot be written: a missing folder, a directory of that name.
check 255 'p.txt nowhere/q.anl'         "p.txt=$picture"            "Can't write \"nowhere/q.anl\".\r\n"
begin_case; put p.txt "$picture"; mkdir d.anl; expect_run 255 'p.txt d.anl' "Can't write \"d.anl\".\r\n"
expect_no_leftover

if ! on_windows; then
  # Two names for one file: refused like one name, and FROM survives.
  begin_case; put p.anl "$worked"; ln p.anl hard.anl
  expect_run 255 'p.anl hard.anl' 'Same file "hard.anl".\r\n'
  expect_file p.anl "$worked"
  begin_case; put p.anl "$worked"; ln -s p.anl soft.anl
  expect_run 255 'soft.anl p.anl' 'Same file "p.anl".\r\n'
  expect_file p.anl "$worked"
  begin_case; put p.anl "$worked"; mkdir d
  expect_run 255 'p.anl d/../p.anl' 'Same file "d/../p.anl".\r\n'
  expect_file p.anl "$worked"
  # A TO that is a device or a FIFO is never replaced.
  begin_case; put p.txt "$picture"; mkfifo f.anl; expect_run 255 'p.txt f.anl' "Can't write \"f.anl\".\r\n"
  [ -p f.anl ] || fail "f.anl is no longer a FIFO"
  # A replaced file keeps its mode.
  begin_case; put p.txt "$picture"; put q.anl older; chmod 0640 q.anl
  expect_run 0 'p.txt q.anl' ''
  expect_file q.anl "$worked"
  [ "$(stat -c %a q.anl)" = 640 ] || fail "q.anl has mode $(stat -c %a q.anl), not 640"
fi

# Windows: a replaced file keeps its hidden mark; a read-only one is not replaced. cmd sees the
# status of a refusal.
if on_windows; then
  expect_attributes_kept 'p.txt q.anl' "p.txt=$picture" q.anl "$worked"
  check_typed 255 'PROG p.txt P.TXT'   "p.txt=$picture"            'Same file "P.TXT".\r\n'
  expect_file p.txt "$picture"
  check_typed 0   'PROG p.txt Q.ANL'   "p.txt=$picture"            ''
  expect_file Q.ANL "$worked"
fi

# ---- Faults from outside ----
if faults_run_here; then
  # A FROM that fails to read: reading /proc/self/mem from its start fails on Linux.
  begin_case; ln -s /proc/self/mem mem.anl; put q.anl "$worked"
  expect_run 255 'mem.anl q.anl' "Can't read \"mem.anl\".\r\n"
  expect_file q.anl "$worked"

  # A break while the program waits for the rest of FROM: status 255, nothing printed, and TO
  # untouched, since nothing is written before FROM has been read whole.
  begin_case 0
  put q.anl "$worked"
  mkfifo p.txt
  start_program p.txt q.anl
  exec 3<>p.txt
  printf '##.#\n' >&3
  break_and_expect 255 ''
  exec 3>&-
  expect_file q.anl "$worked"
  expect_no_leftover

  # A folder that an ordinary user may not write into: TO is reported and stays as it was. It is
  # a folder of its own, so that the run's output can still be kept when the tests themselves run
  # as that ordinary user.
  begin_case 0
  put p.txt "$picture"
  mkdir shut
  put shut/q.anl "$worked"
  chmod 0755 "$WORK" . shut && chmod 0644 p.txt shut/q.anl
  chmod 0555 shut
  expect_run_as_ordinary_user 255 'p.txt shut/q.anl' "Can't write \"shut/q.anl\".\r\n"
  chmod 0755 shut
  expect_file shut/q.anl "$worked"
  cd shut && expect_no_leftover

  # A TO that an ordinary user may not write, in a folder that he may write into: it is not
  # replaced either.
  begin_case 0
  put p.txt "$picture"
  put q.anl "$worked"
  chmod 0777 "$WORK" . && chmod 0644 p.txt && chmod 0444 q.anl
  expect_run_as_ordinary_user 255 'p.txt q.anl' "Can't write \"q.anl\".\r\n"
  chmod 0755 .
  expect_file q.anl "$worked"
  expect_no_leftover

  # A sheet longer than the file-size limit: the write fails part-way, the TO that was there
  # stays whole, and the part written is removed.
  begin_case 0
  for _ in {1..44}; do printf '#.%.0s' {1..20}; printf '\n'; done >p.txt
  $RUNNER "$PROGRAM" p.txt whole.svg </dev/null || fail "the whole sheet was not written"
  [ "$(wc -c <whole.svg)" -gt 1024 ] || fail "the whole sheet is not above 1 KiB"
  put q.svg older
  expect_run_past_file_size_limit 255 'p.txt q.svg' "Can't write \"q.svg\".\r\n"
  expect_file q.svg older
  expect_no_leftover

  # Its messages into a full disk or a closed pipe: the status they would have had; a success
  # prints nothing, so a full disk changes nothing.
  begin_case 0
  expect_run_into_full_disk 255 'gone.txt q.anl'
  begin_case 0
  expect_run_into_closed_pipe 255 'gone.txt q.anl'
  begin_case 0
  put p.txt "$picture"
  expect_run_into_full_disk 0 'p.txt q.anl'
  expect_file q.anl "$worked"
fi

report
