#!/usr/bin/env bash
# Checks the Debian package a build folder holds (made by scripts/package): its paths are exactly
# tests/fixtures/package/paths.txt; its version is the project's in the programs, the changelog and
# the AppStream data; unpacked into a scratch root, its yardscale-tool prepares an installation from
# the package's own files (no path into this source tree) and check finds it sound; the desktop
# entry, the AppStream data and the manual pages pass their tools; lintian finds no error.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:?usage: tests/package/check_package.sh BUILD_DIR}" && pwd)"
debs=("$build"/yardscale_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "package check: no single yardscale_*.deb in $build" >&2; exit 1; }
deb="${debs[0]}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package check: $*" >&2
  exit 1
}

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep -v '^$' | LC_ALL=C sort >"$scratch/paths"
diff -u "$repo/tests/fixtures/package/paths.txt" "$scratch/paths" ||
  fail "the package's paths differ from tests/fixtures/package/paths.txt (- expected, + packaged)"

root="$scratch/root"
dpkg -x "$deb" "$root"
version="$(dpkg-deb -f "$deb" Version)"
upstream="${version%-*}"
gzip -dc "$root/usr/share/doc/yardscale/changelog.Debian.gz" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's last entry is not version $version"
grep -q "<release version=\"$upstream\"" "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "the AppStream data names no release $upstream"
for program in yardscale yardscale-tool; do
  [ "$("$root/usr/bin/$program" --version)" = "$program $upstream" ] || fail "$program --version is not $upstream"
done
if grep -rlF "$repo" "$root"; then fail "the files above name this source tree ($repo)"; fi

# A new installation from the unpacked package, started away from the source tree.
printf 'ADMIN\nSECRET\n' >"$scratch/admin"
(cd "$scratch" && env -u YARDSCALE_DATA "$root/usr/bin/yardscale-tool" init "$scratch/yard" --admin-file "$scratch/admin") \
  >"$scratch/init.log" 2>&1 || { cat "$scratch/init.log"; fail "init failed"; }
if grep -q "not found" "$scratch/init.log"; then cat "$scratch/init.log"; fail "init did not find the package's files"; fi
for picture in "$root"/usr/share/yardscale/library/*; do
  cmp -s "$picture" "$scratch/yard/tables/library/$(basename "$picture")" || fail "init did not copy $(basename "$picture")"
done
(cd "$scratch" && "$root/usr/bin/yardscale-tool" check "$scratch/yard/kesto.ini") >"$scratch/check.log" 2>&1 ||
  { cat "$scratch/check.log"; fail "check found the new installation faulty"; }

desktop-file-validate "$root/usr/share/applications/yardscale.desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml >/dev/null ||
  appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings="$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
# Errors fail; the warnings that stay are shown (the first upload closes no bug of Debian's).
status=0
lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$scratch/lintian.log" || true
[ "$status" -eq 0 ] || fail "lintian reports errors"
echo "package check: $(basename "$deb") sound"
