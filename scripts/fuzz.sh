#!/usr/bin/env bash
# Builds the ABF reader's fuzz target with clang (only the reader's libraries are instrumented)
# into build-fuzz/ and runs it for SECONDS (default 60) over the seed corpus in fuzz/corpus. The
# inputs it finds go to a temporary folder, so the corpus in the repository stays as it is. A
# crash, leak or sanitizer report fails the script, and the input that caused it is printed in
# base64 (decode with `base64 -d > crash.abf`, then run build-fuzz/fuzz/abf_reader_fuzz crash.abf).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh --fuzz
cxx=$(command -v clang++-14 || command -v clang++)
cc=$(command -v clang-14 || command -v clang)
CXX=$cxx CC=$cc cmake -S . -B build-fuzz -G Ninja -DMORVELAN_FUZZ=ON -DMORVELAN_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target abf_reader_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/found"
status=0
build-fuzz/fuzz/abf_reader_fuzz -max_total_time="$seconds" -max_len=65536 -timeout=25 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/found" fuzz/corpus || status=$?
if [ "$status" -ne 0 ]; then
    for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
        [ -e "$f" ] || continue
        echo "fuzz: input that failed ($(basename "$f"), $(stat -c %s "$f") bytes, base64):"
        base64 "$f"
    done
    echo "fuzz: the ABF reader failed on an input (exit status $status)" >&2
    exit 1
fi
