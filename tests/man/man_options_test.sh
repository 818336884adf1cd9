#!/bin/sh
# The manual page describes exactly the long options that the program's --help lists: an option
# added to the program without a word in the page (or one the page still names after it is gone)
# fails here, naming it.
# Usage: man_options_test.sh PROGRAM PAGE
set -eu
program=$1
page=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Option lines of --help start with two blanks and the option (CLI11 writes "  -h,--help  ..."; its
# wrapped descriptions are indented further).
"$program" --help >"$work/help"
sed -n 's/^  \(-[A-Za-z],\)\{0,1\}\(--[a-z][a-z0-9-]*\).*/\2/p' "$work/help" | sort -u \
  >"$work/from-help"
# The page names each option in the tag line of an item (the line after .TP) of OPTIONS.
awk '/^\.SH / { section = $2 }
     section == "OPTIONS" && previous == ".TP" { print }
     { previous = $0 }' "$page" |
  grep -o '\\-\\-[a-z][a-z0-9\\-]*' | sed 's/\\-/-/g' | sort -u >"$work/from-page"

if [ ! -s "$work/from-help" ]; then
  echo "no options found in the output of $program --help" >&2
  exit 1
fi
status=0
missing=$(comm -23 "$work/from-help" "$work/from-page")
extra=$(comm -13 "$work/from-help" "$work/from-page")
if [ -n "$missing" ]; then
  echo "$program --help lists options that $page does not describe:" $missing >&2
  status=1
fi
if [ -n "$extra" ]; then
  echo "$page describes options that $program --help does not list:" $extra >&2
  status=1
fi
[ "$status" -ne 0 ] || echo "$(wc -l <"$work/from-help") options, the same in both"
exit "$status"
