#!/usr/bin/env bash
# Installing into a temporary prefix: the files a desktop expects, valid for
# the freedesktop tools, nothing outside the prefix, and the installed program
# runs from there. $1 the built program, $2 the source dir.
set -u
quorrel=$1
src=$2
build=$(dirname "$quorrel")
. "$(dirname "$0")/common.bash"
id=org.quorrel.Quorrel
have() { command -v "$1" >/dev/null; }

# DESTDIR shows every file the install writes: all must be under the prefix.
prefix=/opt/quorrel-test
DESTDIR=$tmp/dest cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1
check "cmake --install exits 0 ($(tail -1 "$tmp/install.log"))" $?
root=$tmp/dest$prefix
outside=$(find "$tmp/dest" -type f ! -path "$root/*")
test -z "$outside"
check "nothing installed outside the prefix: $outside" $?

for f in bin/quorrel share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/mime/packages/$id.xml share/icons/hicolor/scalable/apps/$id.svg \
  share/quorrel/help/user-guide.html share/quorrel/help/index.html \
  share/quorrel/help/using-help.html; do
  test -s "$root/$f"
  check "installed $f" $?
done
for size in 16 32 48 256; do
  png=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
  file "$png" 2>/dev/null | grep -q "PNG image data, $size x $size"
  check "icon $size x $size is a PNG of that size" $?
done
man=$(find "$root/share/man/man1" -name "quorrel.1*" 2>/dev/null | head -1)
test -n "$man"
check "manual page installed" $?

# The pictures the guide shows are installed beside it.
for img in $(grep -o 'src="[^"]*"' "$root/share/quorrel/help/user-guide.html" | sed 's/src="//;s/"//'); do
  test -s "$root/share/quorrel/help/$img"
  check "guide picture $img installed" $?
done

# The installed program runs from its new place, not from the build folder.
version=$(cd "$tmp" && "$root/bin/quorrel" --version)
check "installed --version exits 0" $?
expected=$(sed -n 's/^project(Quorrel VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
test "$version" = "quorrel $expected"
check "--version says the project's version ($version)" $?

if command -v groff >/dev/null; then
  zcat -f "$man" | groff -man -Tutf8 -ww -z 2>"$tmp/groff"
  test ! -s "$tmp/groff"
  check "installed manual page formats without warnings: $(head -1 "$tmp/groff")" $?
fi

desktop=$root/share/applications/$id.desktop
if have desktop-file-validate; then
  desktop-file-validate "$desktop" >"$tmp/dfv" 2>&1
  check "desktop-file-validate: $(cat "$tmp/dfv")" $?
fi
grep -q '^Exec=quorrel ' "$desktop" && grep -q "^Icon=$id$" "$desktop"
check "desktop entry starts the installed program with its icon" $?
if have appstreamcli; then
  appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" >"$tmp/as" 2>&1
  check "appstreamcli validate: $(grep -E '^[EW]:' "$tmp/as" | head -3)" $?
fi

if have update-mime-database; then
  mime=$tmp/mime
  mkdir -p "$mime/packages"
  cp "$root/share/mime/packages/$id.xml" "$mime/packages/"
  sys=/usr/share/mime/packages/freedesktop.org.xml
  [ -f "$sys" ] && cp "$sys" "$mime/packages/"
  update-mime-database "$mime" >"$tmp/umd" 2>&1
  check "update-mime-database exits 0" $?
  test ! -s "$tmp/umd"
  check "update-mime-database has no complaint: $(head -2 "$tmp/umd")" $?
  for t in x-quorrel-chart x-quorrel-handoff x-gramps-xml; do
    test -f "$mime/application/$t.xml"
    check "MIME type application/$t defined" $?
  done
  # Every type the desktop entry claims is known once the package is in.
  for t in $(sed -n 's/^MimeType=//p' "$desktop" | tr ';' ' '); do
    test -f "$mime/$t.xml"
    check "desktop entry's type $t is defined" $?
  done
  if have gio; then
    mkdir -p "$tmp/files"
    cp "$src/tests/cli/data/tree.cht" "$tmp/files/tree.cht"
    cp "$src/samples/descendant.txt" "$tmp/files/handoff"
    printf '0 HEAD\n1 CHAR UTF-8\n0 TRLR\n' >"$tmp/files/family.ged"
    type_of() { XDG_DATA_HOME=$tmp XDG_DATA_DIRS=$tmp gio info -a standard::content-type "$1" |
      sed -n 's/.*standard::content-type: //p'; }
    test "$(type_of "$tmp/files/tree.cht")" = application/x-quorrel-chart
    check "a .cht file is a chart" $?
    test "$(type_of "$tmp/files/handoff")" = application/x-quorrel-handoff
    check "a file beginning with LO is a hand-off file" $?
    test "$(type_of "$tmp/files/family.ged")" = application/x-gedcom
    check "a .ged file is GEDCOM" $?
  fi
fi
exit $fail
