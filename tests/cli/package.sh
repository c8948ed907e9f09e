#!/usr/bin/env bash
# The Debian package: CPack makes it with the dependencies dpkg-shlibdeps
# finds, it holds the installed files under /usr only, and the program in it
# runs. $1 the built program, $2 the source dir. Skipped without the tools.
set -u
quorrel=$1
src=$2
build=$(cd "$(dirname "$quorrel")" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v $tool >/dev/null || { echo "skipped: $tool is missing"; exit 0; }
done
. "$(dirname "$0")/common.bash"

(cd "$build" && cpack --config CPackConfig.cmake -G DEB -B "$tmp/out") >"$tmp/cpack.log" 2>&1
check "cpack -G DEB exits 0 ($(tail -1 "$tmp/cpack.log"))" $?
version=$(sed -n 's/^project(Quorrel VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
deb=$(find "$tmp/out" -maxdepth 1 -name "quorrel_${version}_*.deb" | head -1)
test -n "$deb"
check "a quorrel_${version}_ARCH.deb is made" $?
[ -n "$deb" ] || exit 1

dpkg-deb -f "$deb" Package Version Depends >"$tmp/control"
grep -qx "Package: quorrel" "$tmp/control" && grep -qx "Version: $version" "$tmp/control"
check "package name and version" $?
for dep in libqt6widgets6 libqt6gui6 libc6 fonts-liberation; do
  grep -q "^Depends:.*\b$dep\b" "$tmp/control"
  check "depends on $dep" $?
done

dpkg-deb -c "$deb" | awk '{print $6}' >"$tmp/files"
for f in ./usr/bin/quorrel ./usr/share/applications/org.quorrel.Quorrel.desktop \
  ./usr/share/metainfo/org.quorrel.Quorrel.metainfo.xml \
  ./usr/share/mime/packages/org.quorrel.Quorrel.xml \
  ./usr/share/icons/hicolor/48x48/apps/org.quorrel.Quorrel.png \
  ./usr/share/man/man1/quorrel.1.gz ./usr/share/quorrel/help/user-guide.html; do
  grep -qx -- "$f" "$tmp/files"
  check "package holds $f" $?
done
outside=$(grep -v '^\./usr/' "$tmp/files" | grep -vx '\./')
test -z "$outside"
check "nothing outside /usr: $outside" $?

dpkg-deb -x "$deb" "$tmp/root"
test "$(cd "$tmp" && "$tmp/root/usr/bin/quorrel" --version)" = "quorrel $version"
check "the packaged program runs from where it was unpacked" $?
exit $fail
