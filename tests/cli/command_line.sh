#!/usr/bin/env bash
# --help, --version, the manual page and wrong arguments: $1 the program,
# $2 the source dir.
set -u
quorrel=$1
src=$2
. "$(dirname "$0")/common.bash"
unset DISPLAY WAYLAND_DISPLAY  # a wrong argument is refused before any window

"$quorrel" --help >"$tmp/help"
check "--help exits 0" $?
for mode in "quorrel [FILE]" "--export OUT FILE" "--save OUT.cht FILE" "--dump FILE" \
  "--chart KIND" "--people FAMILYFILE" "--version"; do
  grep -qF -- "$mode" "$tmp/help"
  check "--help shows $mode" $?
done
version=$("$quorrel" --version)
check "--version exits 0" $?
expected=$(sed -n 's/^project(Quorrel VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
test "$version" = "quorrel $expected"
check "--version says the project's version ($version)" $?

# Wrong arguments: the usage on stderr, status 2, and no program started.
while IFS='|' read -r what args named; do
  # shellcheck disable=SC2086
  "$quorrel" $args >"$tmp/out" 2>"$tmp/err"
  test $? -eq 2
  check "$what: exits 2" $?
  sed 1d "$tmp/err" | cmp -s - "$tmp/help"
  check "$what: prints the usage" $?
  test ! -s "$tmp/out"
  check "$what: nothing on stdout" $?
  head -1 "$tmp/err" | grep -qF -- "$named"
  check "$what: names $named ($(head -1 "$tmp/err"))" $?
done <<'CASES'
an unknown long option|--no-such-option|--no-such-option
an unknown short option|-x|-x
two files|a.cht b.cht|b.cht
a toolkit option's value is not a file|-platform offscreen a.cht b.cht|b.cht
an unknown option after a toolkit option=value|-style=fusion --nope|--nope
a headless mode short of arguments|--export out.png|--export
CASES

if command -v groff >/dev/null; then
  man=$src/docs/quorrel.1
  groff -man -Tutf8 -ww -z "$man" 2>"$tmp/groff"
  test ! -s "$tmp/groff"
  check "manual page formats without warnings: $(head -1 "$tmp/groff")" $?
  groff -man -Tascii "$man" 2>/dev/null | sed 's/.\x08//g' >"$tmp/man.txt"
  for opt in $(grep -o -- '--[a-z]*' "$tmp/help" | sort -u); do
    grep -q -- "$opt" "$tmp/man.txt"
    check "manual page documents $opt" $?
  done
  grep -q "Quorrel $expected" "$tmp/man.txt"
  check "manual page names version $expected" $?
fi
exit $fail
