#!/bin/sh
# The README stays a first screen, every page of the user guide is reachable from the README,
# the guide's contents and the desktop program's help page, and every link between the pages
# (and to the pictures) names a file that exists.
# Usage: guide_links_test.sh SOURCE_DIR
set -eu
root=$1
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
  grep -q "docs/guide/$name\"" "$help" || fail "the help page does not link docs/guide/$name"
done

# Relative links and pictures: [text](target) and ![text](target), without #anchor.
for page in "$root/README.md" "$guide"/*.md; do
  dir=$(dirname "$page")
  grep -o '](\([^)#:]*\)\(#[^)]*\)\?)' "$page" | sed 's/^](//; s/#.*//; s/)$//' | sort -u |
    while read -r target; do
      [ -z "$target" ] || [ -e "$dir/$target" ] || {
        echo "$page: no such file: $target" >&2
        echo x
      }
    done | grep -q x && status=1
done
exit "$status"
