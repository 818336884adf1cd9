#!/usr/bin/env bash
# The desktop program's command-line batch against the console's on the same long synthetic
# recording (20 kHz, bench/batch_recording): wall time, processor time (user + system) and peak
# memory of each, with the sweep display off (the desktop batch should cost what the console's
# does) and, for the desktop program, with the display on and no review (drawing sets the pace).
#
# Usage: bench/gui_batch_bench.sh [BUILD_DIR [MINUTES [RUNS]]]   (defaults: build 60 3)
# Runs on the offscreen platform. Needs /usr/bin/time (Debian package "time"). The recording is
# written once, before the runs, so it is read from the page cache.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
minutes=${2:-60}
runs=${3:-3}
for tool in "$build/morvelan" "$build/bin/morvelan-gui" "$build/bench/batch_recording" \
    /usr/bin/time; do
    [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_CONFIG_HOME/morvelan"
rec=$work/rec.abf
"$build/bench/batch_recording" "$rec" "$minutes" >/dev/null

settings() {  # the parameters both programs start with
    printf '[General]\nMainWindow=H\nStatusBoxOn=0\n[Parameters]\n'
    printf 'Diff. trigger ([+-]pa/ms)=-8\nEnable Sweep Display=%s\n' "$1"
    printf 'Individual traces =0\nIndividual events=0\n'
}
measure() {  # label, command...
    local label=$1
    shift
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1 || true
    local wall cpu peak
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }')
    cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' \
        "$work/time.txt")
    peak=$(awk '/Maximum resident set size/ { printf "%.1f", $NF / 1024 }' "$work/time.txt")
    printf '%-28s %9s %9s %10s\n' "$label" "$wall" "$cpu" "$peak"
}

echo "$minutes-minute recording, $runs runs each"
printf '%-28s %9s %9s %10s\n' program "wall (s)" "cpu (s)" "peak (MB)"
for ((r = 0; r < runs; r++)); do
    settings 0 >"$XDG_CONFIG_HOME/morvelan/MORVELAN.ini"
    measure "console, display off" "$build/morvelan" --quiet "$rec"
    settings 0 >"$XDG_CONFIG_HOME/morvelan/MORVELAN.ini"
    measure "desktop, display off" "$build/bin/morvelan-gui" "$rec"
    settings 1 >"$XDG_CONFIG_HOME/morvelan/MORVELAN.ini"
    measure "desktop, display on" "$build/bin/morvelan-gui" "$rec"
done
