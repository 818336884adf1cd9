#!/usr/bin/env bash
# Wall time, processor time and peak memory of the console batch on long synthetic recordings:
# 20 kHz, outward events of +30 pA at 5 per second, default parameters (trigger +1 pA/ms) except
# the sweep display off, every export on. Memory must not grow with the recording's length,
# so two lengths are timed. Each length runs with --threads 1 and --threads 2 alternately, RUNS
# times each (default 3), in the same run of this script; the result files of the two must be
# the same byte for byte. The load average before each run is printed: the machine may be
# shared, and wall times mean little under load.
#
# Usage: [RUNS=N] bench/batch_bench.sh [BUILD_DIR [MINUTES...]]   (defaults: build-release, 10 60)
# MORVELAN_BENCH_ARGS adds options to the analysis (for example "--detector both").
# Build first: cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build
# build-release. Needs /usr/bin/time (Debian package "time"). The recording is written just
# before it is timed, so it is read from the page cache.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
shift || true
minutes=("$@")
[ ${#minutes[@]} -eq 0 ] && minutes=(10 60)
runs=${RUNS:-3}
for tool in "$build/morvelan" "$build/bench/batch_recording" /usr/bin/time; do
    [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config

printf '%-8s %8s %9s %9s %10s %8s %10s %6s\n' minutes threads "wall (s)" "cpu (s)" "peak (MB)" \
    events "scan (MB)" load
for m in "${minutes[@]}"; do
    rec=$work/rec$m.abf
    "$build/bench/batch_recording" "$rec" "$m"
    for run in $(seq "$runs"); do
        for threads in 1 2; do
            # The same folder for both, so that the files name the same paths.
            out=$work/out
            rm -rf "$out" "$work/out$threads"
            mkdir -p "$out"
            load=$(cut -d' ' -f1 /proc/loadavg)
            /usr/bin/time -v -o "$work/time.txt" "$build/morvelan" --quiet --threads "$threads" \
                --outdir "$out" --set "Enable Sweep Display=0" \
                --set "Export ASCII=1" --set "Export Summary=1" --set "Export Scan=1" \
                --set "Output Episode Summary?=1" --set "Output raster file?=1" \
                --set "Output Rasters w/ Epis?=1" ${MORVELAN_BENCH_ARGS:-} "$rec"
            wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
                awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
            cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { printf "%.2f", s }' \
                "$work/time.txt")
            peak=$(awk '/Maximum resident set size/ { printf "%.1f", $NF / 1024 }' \
                "$work/time.txt")
            events=$(( $(wc -l < "$out/REC$m.PRN") - 2 ))
            scan=$(du -m "$out/rec${m}d.sca" | cut -f1)
            printf '%-8s %8s %9s %9s %10s %8s %10s %6s\n' "$m" "$threads" "$wall" "$cpu" "$peak" \
                "$events" "$scan" "$load"
            mv "$out" "$work/out$threads"
        done
        diff -r "$work/out1" "$work/out2" >/dev/null ||
            { echo "the results of one thread and two differ" >&2; exit 1; }
    done
    rm -f "$rec"
done
