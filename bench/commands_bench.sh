#!/usr/bin/env bash
# Wall time, processor time and peak memory of each console command on one long synthetic
# recording (20 kHz, outward events of +30 pA at 5 per second, trigger -from the suggestion's
# own run- left at the defaults, sweep display off): the batch with every export, the batch with
# both detectors, the summary plots and the cell table, the batch with hum removal, the trigger
# suggestion and the injection check. Memory must not grow with the recording's length, so
# each length given is timed (default 60 and 240 minutes). The load average before each command
# is printed: wall times mean little on a shared machine.
#
# Usage: bench/commands_bench.sh [BUILD_DIR [MINUTES...]]   (defaults: build-release, 60 240)
# Build first: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build
# build-release. Needs /usr/bin/time (Debian package "time").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
shift || true
minutes=("$@")
[ ${#minutes[@]} -eq 0 ] && minutes=(60 240)
for tool in "$build/morvelan" "$build/bench/batch_recording" /usr/bin/time; do
    [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config
exports=(--set "Enable Sweep Display=0" --set "Export ASCII=1" --set "Export Summary=1"
         --set "Export Scan=1")

printf '%-8s %-36s %9s %9s %10s %6s\n' minutes command "wall (s)" "cpu (s)" "peak (MB)" load
timed() {  # minutes, label, arguments...
    local m=$1 label=$2
    shift 2
    local load
    load=$(cut -d' ' -f1 /proc/loadavg)
    rm -rf "$work/out"
    mkdir -p "$work/out"
    /usr/bin/time -v -o "$work/time.txt" "$build/morvelan" --quiet "$@" >/dev/null 2>"$work/err" ||
        { echo "$label failed:" >&2; cat "$work/err" >&2; }
    local wall cpu peak
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' \
        "$work/time.txt")
    peak=$(awk '/Maximum resident set size/ { printf "%.1f", $NF / 1024 }' "$work/time.txt")
    printf '%-8s %-36s %9s %9s %10s %6s\n' "$m" "$label" "$wall" "$cpu" "$peak" "$load"
}
for m in "${minutes[@]}"; do
    rec=$work/rec$m.abf
    "$build/bench/batch_recording" "$rec" "$m"
    timed "$m" "batch, all exports" "${exports[@]}" --outdir "$work/out" "$rec"
    timed "$m" "batch, both detectors, plots, cells" "${exports[@]}" --detector both --plots \
        --cells "$work/out/cells.tsv" --outdir "$work/out" "$rec"
    timed "$m" "batch, hum removal at 50 Hz" "${exports[@]}" --hum 50 --outdir "$work/out" "$rec"
    timed "$m" "--suggest" --suggest "$rec"
    timed "$m" "--validate" --validate "$rec" --outdir "$work/out"
    rm -f "$rec"
done
