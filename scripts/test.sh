#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under ASan+UBSan with --sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh "$@"
dir=build
[ "${1:-}" = "--sanitize" ] && dir=build-asan
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
