#!/usr/bin/env bash
# The layer check fails on a copy of the tree with one upward include planted in each of src/
# and tests/<layer>/, and passes on the unchanged copy.
set -euo pipefail
root=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp -r "$root/src" "$root/tests" "$tmp/"
check="$root/scripts/check-layers.sh"
"$check" "$tmp" >/dev/null || { echo "FAIL: the unchanged copy fails the check"; exit 1; }
plant() {  # FILE INCLUDE: the check must name FILE
  cp "$1" "$1.orig"
  echo "#include \"$2\"" >>"$1"
  if out=$("$check" "$tmp"); then echo "FAIL: $2 in $1 passed"; exit 1; fi
  grep -q "${1#"$tmp"/}" <<<"$out" || { echo "FAIL: not named: $out"; exit 1; }
  mv "$1.orig" "$1"
}
plant "$tmp/src/detect/detect_frame.cpp" "plot/plot_context.h"        # upward
plant "$tmp/src/detect/detect_frame.cpp" "synth/synthetic_events.h"   # a side layer in the core
plant "$tmp/src/recording/frame_reader.cpp" "nowhere/x.h"             # no layer
plant "$tmp/src/shell/settings.cpp" "quality/polarity.h"              # a layer beside it
plant "$tmp/src/shell/settings.cpp" "synth/synthetic_events.h"        # granted to quality only
plant "$tmp/src/app/gui/dialogs/preferences.cpp" "app/console/program.h"  # the other program
plant "$tmp/tests/detect/marks_test.cpp" "run/run_file.h"             # a test reaching up
echo "check-layers: all planted includes caught"
