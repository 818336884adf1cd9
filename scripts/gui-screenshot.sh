#!/usr/bin/env bash
# The picture of the desktop program during a run, under a virtual X display:
#   scripts/gui-screenshot.sh [OUT.png] [FRAME]     (default docs/gui-run.png, frame 6)
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/gui-run.png}"
cmake --build build --target gui_screenshot >/dev/null
# With a window manager, so that the windows have their title bars.
xvfb-run -a -s "-screen 0 1280x800x24" bash -c \
  'openbox & wm=$!; sleep 1; build/tests/gui/gui_screenshot "$0" "$1"; status=$?; kill $wm; exit $status' \
  "$out" "${2:-6}"
echo "$out"
