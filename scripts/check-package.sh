#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh made: its file list (dpkg-deb -c: the
# expected files, the user guide's pages and pictures among them, all under /usr but not
# /usr/local, none world-writable, owned by root), its control data (dpkg-deb -I: the runtime
# libraries among the dependencies, the version that `morvelan --version` prints), stripped
# programs, and the validators: desktop-file-validate, appstreamcli validate, man --warnings,
# and lintian (no errors; warnings only those listed in packaging/lintian-accepted, each with
# its reason).
# Usage: scripts/check-package.sh [build/morvelan_VERSION_ARCH.deb]
set -euo pipefail
given=${1:+$(realpath -e "$1")}
cd "$(dirname "$0")/.."
if [ -n "$given" ]; then
  deb=$given
else
  debs=(build/morvelan_*.deb)
  [ -e "${debs[0]}" ] || { echo "no build/morvelan_*.deb: run scripts/package.sh" >&2; exit 1; }
  deb=${debs[0]}
fi
scripts/install-deps.sh --package-checks >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
echo "Checking $deb"

# File list: path, mode and owner of each entry.
dpkg-deb -c "$deb" >"$work/contents"
awk '{ print $6 }' "$work/contents" | sed 's|^\./|/|; s|/$||' | grep -v '^$' | sort >"$work/paths"
for f in /usr/bin/morvelan /usr/bin/morvelan-gui \
         /usr/share/morvelan/morvelan-help.html \
         /usr/share/applications/morvelan.desktop \
         /usr/share/icons/hicolor/scalable/apps/morvelan.svg \
         /usr/share/icons/hicolor/48x48/apps/morvelan.png \
         /usr/share/icons/hicolor/128x128/apps/morvelan.png \
         /usr/share/icons/hicolor/256x256/apps/morvelan.png \
         /usr/share/man/man1/morvelan.1.gz /usr/share/man/man1/morvelan-gui.1.gz \
         /usr/share/metainfo/io.github.morvelan.morvelan.metainfo.xml \
         /usr/share/doc/morvelan/copyright /usr/share/doc/morvelan/changelog.gz; do
  grep -qxF "$f" "$work/paths" || fail "not in the package: $f"
done
# The user guide: every page, and every picture a page shows, placed as in the source.
for page in docs/guide/*.md; do
  f=/usr/share/doc/morvelan/guide/$(basename "$page")
  grep -qxF "$f" "$work/paths" || fail "not in the package: $f"
done
for picture in $(grep -ho '](\.\./[^)]*\.png)' docs/guide/*.md | sed 's|^](\.\./||; s|)$||' | sort -u); do
  grep -qxF "/usr/share/doc/morvelan/$picture" "$work/paths" ||
    fail "not in the package: /usr/share/doc/morvelan/$picture"
done
outside=$(grep -v -e '^/usr$' -e '^/usr/' "$work/paths" || true)
[ -z "$outside" ] || fail "outside /usr: $(tr '\n' ' ' <<<"$outside")"
grep -q '^/usr/local' "$work/paths" && fail "files under /usr/local"
awk '$1 !~ /^l/ && substr($1, 9, 1) == "w" { print $6 }' "$work/contents" >"$work/writable"
[ -s "$work/writable" ] && fail "world-writable: $(tr '\n' ' ' <"$work/writable")"
awk '$2 != "root/root" { print $6 }' "$work/contents" >"$work/owners"
[ -s "$work/owners" ] && fail "not owned by root: $(tr '\n' ' ' <"$work/owners")"
echo "files: $(wc -l <"$work/paths") paths"

# Control data.
dpkg-deb -I "$deb" >"$work/info"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -qxF "$lib" <<<"$names" || fail "Depends names no $lib"
done
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$arch" = "$(dpkg --print-architecture)" ] || fail "Architecture $arch"
[ "$(basename "$deb")" = "morvelan_${version}_${arch}.deb" ] || fail "file name of $version/$arch"

# The programs as packaged.
dpkg-deb -x "$deb" "$work/root"
for p in morvelan morvelan-gui; do
  first=$("$work/root/usr/bin/$p" --version | head -1)
  [ "$first" = "$p $version" ] || fail "$p --version says '$first', the package $version"
  "$work/root/usr/bin/$p" --version | grep -q 'GPL-3.0-or-later' || fail "$p --version: no licence"
  file -b "$work/root/usr/bin/$p" | grep -q ', stripped' || fail "$p is not stripped"
done

# Validators.
desktop-file-validate "$work/root/usr/share/applications/morvelan.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic \
  "$work/root/usr/share/metainfo/io.github.morvelan.morvelan.metainfo.xml" ||
  fail "appstreamcli validate"
tests/man/man_render_test.sh "$work/root/usr/share/man/man1/"*.1.gz || fail "man --warnings"
# lintian: every tag of warning level or above must be accepted in packaging/lintian-accepted.
lintian --allow-root --no-cfg --display-level ">=info" --tag-display-limit 0 "$deb" \
  >"$work/lintian" 2>&1 || true
cat "$work/lintian"
accepted=$(sed -n 's/^\([a-z0-9-]*\) .*/\1/p' packaging/lintian-accepted)
while read -r level _ tag _; do
  case "$level" in
    E:) fail "lintian error: $tag" ;;
    W:) grep -qxF "$tag" <<<"$accepted" || fail "lintian warning not accepted: $tag" ;;
  esac
done <"$work/lintian"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package checks passed: $deb"
