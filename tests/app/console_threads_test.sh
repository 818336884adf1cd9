#!/usr/bin/env bash
# A console batch with the sweep display on and frame pictures saved: the worker draws and saves
# while the main thread waits for it (the ThreadSanitizer job runs this).
set -euo pipefail
morvelan=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
"$morvelan" --quiet --demo "$work/demo" >/dev/null
"$morvelan" --quiet --set "Enable Sweep Display=1" --set "Individual events=1" \
    --set "Frames=1..4" --frames-png "$work/png" "$work/demo/example.abf"
[ "$(ls "$work/png" | wc -l)" -eq 4 ] || { echo "expected 4 frame pictures"; ls "$work/png"; exit 1; }
echo "console batch with frame pictures: 4 pictures"
