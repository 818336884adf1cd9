#!/usr/bin/env bash
# Processor time and peak memory of the console batch on a long recording as ABF and as its NWB 2
# copy (int16 with the scale as `conversion`, chunked): the NWB reads go through HDF5 hyperslabs
# and its chunk cache, which should cost little time and no memory that grows with the length.
# The synthetic recording of bench/batch_bench.sh (20 kHz, +30 pA events at 5 per second) is
# written, converted by tests/conversion/convert_recording.py, and each copy is analysed RUNS
# times (default 3), alternately; the result files of the two must be the same apart from the
# recording's name. Times are user + system CPU from /usr/bin/time, which load disturbs less
# than wall time; the load average before each run is printed.
#
# Usage: [RUNS=N] [CHUNK=SAMPLES] bench/nwb_batch_bench.sh [BUILD_DIR [MINUTES]]
#        (defaults: build-release, 60; CHUNK 65536)
# Needs the build's morvelan, bench/batch_recording and tests/recording_dump, /usr/bin/time,
# python3-h5py and python3-numpy.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
minutes=${2:-60}
runs=${RUNS:-3}
chunk=${CHUNK:-65536}
for tool in "$build/morvelan" "$build/bench/batch_recording" "$build/tests/recording_dump" \
    /usr/bin/time; do
    [ -x "$tool" ] || { echo "missing: $tool" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config
mkdir -p "$work/abf" "$work/nwb"
"$build/bench/batch_recording" "$work/abf/rec.abf" "$minutes"
"$build/tests/recording_dump" "$work/abf/rec.abf" "$work/dump"
python=$(command -v /usr/bin/python3 || command -v python3)
"$python" tests/conversion/convert_recording.py "$work/dump" --nwb-int16 "$work/nwb/rec.nwb" \
    --chunk "$chunk"
rm -f "$work"/dump.*
printf '%-6s %4s %9s %9s %10s %6s\n' copy run "wall (s)" "cpu (s)" "peak (MB)" load
for run in $(seq "$runs"); do
    for copy in abf nwb; do
        # The same folder for both, so that the files name the same paths.
        rm -rf "$work/out" "$work/out-$copy"
        mkdir -p "$work/out"
        load=$(cut -d' ' -f1 /proc/loadavg)
        /usr/bin/time -o "$work/time" -f '%e %U %S %M' \
            "$build/morvelan" --quiet --outdir "$work/out" --set "Enable Sweep Display=0" \
            --set "Export ASCII=1" --set "Export Summary=1" --set "Export Scan=1" \
            "$work/$copy/rec.$copy"
        mv "$work/out" "$work/out-$copy"
        read -r wall user sys peak < "$work/time"
        awk -v c="$copy" -v r="$run" -v w="$wall" -v u="$user" -v s="$sys" -v p="$peak" \
            -v l="$load" 'BEGIN { printf "%-6s %4d %9.2f %9.2f %10.1f %6s\n", c, r, w, u + s, p / 1024, l }'
    done
done
for f in "$work/out-abf"/*; do
    name=$(basename "$f")
    if ! cmp -s <(sed "s#$work/abf/rec.abf#REC#g; s#rec.abf#REC#g" "$f") \
        <(sed "s#$work/nwb/rec.nwb#REC#g; s#rec.nwb#REC#g" "$work/out-nwb/$name"); then
        echo "results differ: $name" >&2
        exit 1
    fi
done
echo "$(ls "$work/out-abf" | wc -l) result files equal apart from the recording's name; \
$(( $(wc -l < "$work/out-abf/REC.PRN") - 2 )) events"
