#!/usr/bin/env bash
# What --plots --cells add to the console batch: the batch of bench/batch_bench.sh (every export
# on, sweep display off) on a synthetic 20 kHz recording, timed without and with the summaries,
# alternately, each REPEATS times; wall and CPU time of each run, the medians and their ratio.
#
# Usage: bench/summary_bench.sh [BUILD_DIR [MINUTES [REPEATS]]]  (defaults: build-release, 60, 3)
# Build first: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build
# build-release --target morvelan batch_recording. Needs /usr/bin/time (Debian package "time").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
minutes=${2:-60}
repeats=${3:-3}
for tool in "$build/morvelan" "$build/bench/batch_recording" /usr/bin/time; do
    [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config
rec=$work/rec$minutes.abf
"$build/bench/batch_recording" "$rec" "$minutes"

# One run: prints "wall cpu peak(MB)".
timed() {
    /usr/bin/time -v -o "$work/time.txt" "$build/morvelan" --quiet \
        --set "Enable Sweep Display=0" \
        --set "Export ASCII=1" --set "Export Summary=1" --set "Export Scan=1" \
        --set "Output Episode Summary?=1" --set "Output raster file?=1" \
        --set "Output Rasters w/ Epis?=1" "$@" "$rec"
    local wall cpu peak
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' \
        "$work/time.txt")
    peak=$(awk '/Maximum resident set size/ { printf "%.1f", $NF / 1024 }' "$work/time.txt")
    echo "$wall $cpu $peak"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-22s %9s %9s %10s\n' run "wall (s)" "cpu (s)" "peak (MB)"
: > "$work/plain" ; : > "$work/summ"
for ((i = 1; i <= repeats; i++)); do
    read -r w c p < <(timed)
    printf '%-22s %9s %9s %10s\n' "batch" "$w" "$c" "$p"
    echo "$w $c" >> "$work/plain"
    read -r w c p < <(timed --plots --cells "$work/cells.tsv")
    printf '%-22s %9s %9s %10s\n' "batch --plots --cells" "$w" "$c" "$p"
    echo "$w $c" >> "$work/summ"
done
pw=$(cut -d' ' -f1 "$work/plain" | median); pc=$(cut -d' ' -f2 "$work/plain" | median)
sw=$(cut -d' ' -f1 "$work/summ" | median); sc=$(cut -d' ' -f2 "$work/summ" | median)
awk -v pw="$pw" -v pc="$pc" -v sw="$sw" -v sc="$sc" 'BEGIN {
    printf "medians: wall %.2f -> %.2f s (%+.1f %%), cpu %.2f -> %.2f s (%+.1f %%)\n",
        pw, sw, 100 * (sw - pw) / pw, pc, sc, 100 * (sc - pc) / pc }'
cut -f1-4,14-16 "$work/cells.tsv"
