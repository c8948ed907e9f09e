#!/usr/bin/env bash
# Headless --save and --dump on chart files: $1 the program, $2 the source dir.
set -u
quorrel=$1
data=$2/tests/cli/data
. "$(dirname "$0")/common.bash"

for chart in tree timeline; do
  "$quorrel" --save "$tmp/$chart-1.cht" "$data/$chart.cht"
  check "$chart: save exits 0" $?
  "$quorrel" --save "$tmp/$chart-2.cht" "$tmp/$chart-1.cht"
  check "$chart: save of the saved chart exits 0" $?
  cmp -s "$tmp/$chart-1.cht" "$tmp/$chart-2.cht"
  check "$chart: saving again gives the same bytes" $?

  "$quorrel" --dump "$tmp/$chart-2.cht" >"$tmp/$chart.json"
  check "$chart: dump exits 0" $?
  if command -v python3 >/dev/null; then
    python3 -m json.tool "$tmp/$chart.json" >/dev/null
    check "$chart: dump is JSON" $?
  fi
  for key in '"header":' '"boxes":' '"captions":' '"pictures":' '"events":' '"text":'; do
    grep -q "$key" "$tmp/$chart.json"
    check "$chart: dump has $key" $?
  done
done
if command -v python3 >/dev/null; then
  python3 - "$tmp/tree.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
setup = d["header"]["pageSetup"]
# A chart's page grid is its printer's printable page.
assert setup["printableWidth"] > 0 and setup["printableHeight"] > 0, setup
assert d["document"]["pageWidth"] == setup["printableWidth"], d["document"]
assert d["document"]["pageHeight"] == setup["printableHeight"], d["document"]
assert len(d["boxes"]) == 3 and d["boxes"][1]["parentLink"] == 0, d["boxes"]
PY
  check "page size comes from the printer" $?
fi
grep -q '"timeline":{' "$tmp/timeline.json"
check "timeline dump has the timeline header" $?
grep -q '"text":"Person 0\\r1900-1970 é"' "$tmp/tree.json"
check "box text is decoded to UTF-8" $?
grep -q '"reserved' "$tmp/tree.json"
check "no reserved fields in the dump" $((!$?))

# Errors: the message on stderr, a non-zero status and no output file.
expect_error() {  # description, expected message, arguments...
  local what=$1 message=$2
  shift 2
  "$quorrel" "$@" >"$tmp/out" 2>"$tmp/err"
  check "$what: non-zero exit" $((!$?))
  grep -qF "$message" "$tmp/err"
  check "$what: says \"$message\"" $?
}
expect_error "missing input" "File not found." --dump "$tmp/none.cht"
printf 'not a chart' >"$tmp/text.txt"
expect_error "not a chart" "The file is not a valid chart file." --save "$tmp/bad.cht" "$tmp/text.txt"
head -c 2000 "$data/tree.cht" >"$tmp/short.cht"
expect_error "truncated chart" "Quorrel is unable to open this file." --save "$tmp/bad.cht" "$tmp/short.cht"
test ! -e "$tmp/bad.cht"
check "no output file after a failed open" $?
printf 'x' >"$tmp/plain"
expect_error "unwritable target" "could not write the file \"$tmp/plain/sub/out.cht\": Not a directory." \
  --save "$tmp/plain/sub/out.cht" "$data/tree.cht"
printf 'old' >"$tmp/kept.cht"
expect_error "damaged input keeps the old output" "unable to open" --save "$tmp/kept.cht" "$tmp/short.cht"
test "$(cat "$tmp/kept.cht")" = old
check "old output file untouched" $?

# What is not a regular file is refused at once: a pipe nobody writes to is
# never read (the timeout would end a run that waits on it), a device or a
# folder is never replaced.
mkfifo "$tmp/pipe"
timeout 20 "$quorrel" --save "$tmp/from-pipe.cht" "$tmp/pipe" 2>"$tmp/err"
test $? -eq 1
check "pipe as input: refused, not waited on" $?
grep -qF "could not open the file \"$tmp/pipe\": Not a regular file." "$tmp/err"
check "pipe as input: says why" $?
test ! -e "$tmp/from-pipe.cht"
check "no output file from a pipe" $?
expect_error "folder as input" "Is a directory." --dump "$tmp"
expect_error "device as target" "could not write the file \"/dev/full\": Not a regular file." \
  --save /dev/full "$data/tree.cht"
test -c /dev/full
check "the device is still a device" $?
mkfifo "$tmp/out-pipe.cht"
expect_error "pipe as target" "Not a regular file." --save "$tmp/out-pipe.cht" "$data/tree.cht"
test -p "$tmp/out-pipe.cht"
check "the pipe is still a pipe" $?

test ! -e "$QUORREL_HOME/chart.dat"
check "preferences are never written" $?
exit $fail
