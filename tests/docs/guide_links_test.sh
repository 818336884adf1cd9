#!/bin/sh
# The README stays a first screen, every page of the user guide is reachable from the README,
# the guide's contents and the desktop program's help page, and every link between the pages
# (and to the pictures) names a file that exists. With BUILD_DIR, also the copy of the guide
# beside the build's help page, placed as installed: every page and picture the help page and
# the pages link is there.
# Usage: guide_links_test.sh SOURCE_DIR [BUILD_DIR]
set -eu
root=$1
build=${2:-}
guide=$root/docs/guide
help=$root/src/app/gui/data/morvelan-help.html
status=0
fail() {
  echo "$*" >&2
  status=1
}

lines=$(wc -l <"$root/README.md")
[ "$lines" -lt 150 ] || fail "README.md has $lines lines; the rest belongs in docs/guide/"

for page in "$guide"/*.md; do
  name=$(basename "$page")
  [ "$name" = index.md ] && continue
  grep -q "](docs/guide/$name" "$root/README.md" || fail "README.md does not link docs/guide/$name"
  grep -q "]($name" "$guide/index.md" || fail "docs/guide/index.md does not link $name"
  grep -q "href=\"../doc/morvelan/guide/$name\"" "$help" ||
    fail "the help page does not link the installed guide's $name"
done

# Relative links and pictures: [text](target) and ![text](target), without #anchor; in the
# build's copy of the guide the same, but for the README, which is not installed.
pages="$root/README.md $guide/*.md"
if [ -n "$build" ]; then
  copy=$build/share/doc/morvelan/guide
  for page in "$guide"/*.md; do
    cmp -s "$page" "$copy/$(basename "$page")" || fail "$copy has no copy of $(basename "$page")"
  done
  grep -o 'href="\.\./doc/[^"]*"' "$help" | sed 's/^href="//; s/"$//' | while read -r target; do
    [ -e "$build/share/morvelan/$target" ] || {
      echo "the help page's link to $target is broken" >&2
      echo x
    }
  done | grep -q x && status=1
  pages="$pages $copy/*.md"
fi
for page in $pages; do
  dir=$(dirname "$page")
  grep -o '](\([^)#:]*\)\(#[^)]*\)\?)' "$page" | sed 's/^](//; s/#.*//; s/)$//' | sort -u |
    while read -r target; do
      case $page:$target in "$build"/*:*README.md) continue ;; esac
      [ -z "$target" ] || [ -e "$dir/$target" ] || {
        echo "$page: no such file: $target" >&2
        echo x
      }
    done | grep -q x && status=1
done
exit "$status"
