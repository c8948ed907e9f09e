#!/usr/bin/env bash
# Hand-off files whose pedigree links would throw a layout far past the
# chart's coordinates (ancestors reached along many paths move once per path):
# the layout is refused with a message, and exports and saves of the chart
# stay small and quick. $1 the program, $2 the source dir.
set -u
quorrel=$1
data=$2/tests/cli/data
. "$(dirname "$0")/common.bash"

for input in sibling-overflow sibling-centre-overflow; do
  for out in chart.svg chart.emf chart.png chart.pdf chart.cht; do
    if [ "$out" = chart.cht ]; then mode=--save; else mode=--export; fi
    timeout 120 "$quorrel" $mode "$tmp/$out" "$data/$input.txt" 2>"$tmp/err"
    check "$input $out: written" $?
    grep -qF "more than 1,000,000,000 points" "$tmp/err"
    check "$input $out: the layout's refusal is told" $?
    ! grep -q "runtime error" "$tmp/err"
    check "$input $out: no undefined behaviour" $?
    size=$(stat -c %s "$tmp/$out" 2>/dev/null || echo 0)
    test "$size" -gt 0 -a "$size" -lt 10000000
    check "$input $out: a small file ($size bytes)" $?
  done
  "$quorrel" --dump "$tmp/chart.cht" >"$tmp/chart.json"
  check "$input: the saved chart opens again" $?
done
exit $fail
