#!/usr/bin/env bash
# Builds the fuzz targets with clang (only the readers' libraries are instrumented) into
# build-fuzz/ and runs the ABF reader's for SECONDS (default 60) over the seed corpus in
# fuzz/corpus, then the review's readers' for REVIEW_SECONDS (default 20) over fuzz/corpus_review.
# The
# inputs it finds go to a temporary folder, so the corpus in the repository stays as it is. A
# crash, leak or sanitizer report fails the script, and the input that caused it is printed in
# base64 (decode with `base64 -d > crash.abf`, then run build-fuzz/fuzz/abf_reader_fuzz crash.abf).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
review_seconds=${2:-20}
atf_seconds=${3:-20}
scripts/install-deps.sh --fuzz
cxx=$(command -v clang++-14 || command -v clang++)
cc=$(command -v clang-14 || command -v clang)
CXX=$cxx CC=$cc cmake -S . -B build-fuzz -G Ninja -DMORVELAN_FUZZ=ON -DMORVELAN_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target abf_reader_fuzz review_readers_fuzz atf_reader_fuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Runs one target over its corpus; a failing input is printed and fails the script.
run_target() {
    local name=$1 time=$2 corpus=$3
    mkdir -p "$work/$name"
    local status=0
    "build-fuzz/fuzz/$name" -max_total_time="$time" -max_len=65536 -timeout=25 \
        -print_final_stats=1 -artifact_prefix="$work/$name-" "$work/$name" "$corpus" || status=$?
    if [ "$status" -ne 0 ]; then
        for f in "$work/$name"-crash-* "$work/$name"-leak-* "$work/$name"-timeout-* \
            "$work/$name"-oom-*; do
            [ -e "$f" ] || continue
            echo "fuzz: input that failed ($(basename "$f"), $(stat -c %s "$f") bytes, base64):"
            base64 "$f"
        done
        echo "fuzz: $name failed on an input (exit status $status)" >&2
        exit 1
    fi
}
run_target abf_reader_fuzz "$seconds" fuzz/corpus
run_target review_readers_fuzz "$review_seconds" fuzz/corpus_review
run_target atf_reader_fuzz "$atf_seconds" fuzz/corpus_atf
