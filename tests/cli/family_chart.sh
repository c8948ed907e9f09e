#!/usr/bin/env bash
# Charts straight from a family file on the command line: $1 the program, $2 the source dir.
set -u
quorrel=$1
family=$2/tests/cli/data/family.ged
. "$(dirname "$0")/common.bash"

# The hand-off file the builder writes is the chart: saved through a
# hand-off file or straight from the family file, the chart is the same.
for kind in descendant pedigree pedigree-siblings single-page-pedigree hourglass timeline \
  timeline-descendants; do
  case $kind in
    descendant | timeline-descendants) person=I1 ;;
    hourglass) person=@I4@ ;;
    *) person=I14 ;;
  esac
  "$quorrel" --chart $kind --person $person --handoff "$tmp/$kind.lo" "$family" 2>/dev/null
  check "$kind: --handoff exits 0" $?
  "$quorrel" --save "$tmp/$kind-via.cht" "$tmp/$kind.lo"
  check "$kind: the hand-off file saves" $?
  "$quorrel" --chart $kind --person $person --save "$tmp/$kind.cht" "$family" 2>/dev/null
  check "$kind: --save exits 0" $?
  "$quorrel" --dump "$tmp/$kind-via.cht" >"$tmp/$kind-via.json"
  "$quorrel" --dump "$tmp/$kind.cht" >"$tmp/$kind.json"
  test -s "$tmp/$kind.json" && cmp -s "$tmp/$kind-via.json" "$tmp/$kind.json"
  check "$kind: the same chart either way" $?
done
grep -q '"text":"Helga Weiß\\rb. 30 Mar 1928"' "$tmp/descendant.json"
check "box text: name and life line" $?

# Warnings come once, after the chart is built; the export still succeeds.
"$quorrel" --chart descendant --person I12 --export "$tmp/out.png" "$family" 2>"$tmp/err"
check "export with a warning exits 0" $?
test -s "$tmp/out.png"
check "export wrote the picture" $?
test "$(grep -c 'characters were replaced' "$tmp/err")" = 1
check "the transliteration warning once" $?
"$quorrel" --chart timeline-descendants --person I12 --handoff "$tmp/bars.lo" "$family" 2>"$tmp/err2"
cmp -s "$tmp/err" "$tmp/err2"
check "a timeline counts each replaced character once" $?

"$quorrel" --people "$family" WEISS >"$tmp/people"
check "--people exits 0" $?
printf 'I1\tJohann Weiß\t1821\t1889\nI14\tJürgen Weiß\t1925\t\n' >"$tmp/expected"
grep -E '^I(1|14)\s' "$tmp/people" | cmp -s - "$tmp/expected"
check "--people: ID, name, birth and death year, tab-separated" $?
test "$(wc -l <"$tmp/people")" = 8
check "--people: case- and accent-blind filter" $?
test "$("$quorrel" --people "$family" | wc -l)" = 20
check "--people without text lists everyone" $?

# Errors: a message naming the file, a non-zero status and no output file.
expect_error() {  # description, expected message, arguments...
  local what=$1 message=$2
  shift 2
  "$quorrel" "$@" >"$tmp/out" 2>"$tmp/err"
  check "$what: non-zero exit" $((!$?))
  grep -qF -- "$message" "$tmp/err"
  check "$what: says \"$message\"" $?
}
printf 'just text\n' >"$tmp/notes.ged"
expect_error "not a family file" "notes.ged" --chart pedigree --save "$tmp/bad.cht" "$tmp/notes.ged"
head -n 40 "$family" >"$tmp/short.ged"
expect_error "truncated file" "short.ged" --chart descendant --export "$tmp/bad.png" "$tmp/short.ged"
expect_error "no such person" "I99" --chart descendant --person I99 --save "$tmp/bad.cht" "$family"
expect_error "unknown kind" "fan" --chart fan --save "$tmp/bad.cht" "$family"
expect_error "people of a bad file" "notes.ged" --people "$tmp/notes.ged"
test ! -e "$tmp/bad.cht" && test ! -e "$tmp/bad.png"
check "no output file after an error" $?
exit $fail
