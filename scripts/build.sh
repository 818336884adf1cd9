#!/usr/bin/env bash
# Installs what is missing and builds into build/ (build-asan/ with --sanitize, build-tsan/ with
# --tsan: only the programs and the test binaries whose code runs on two threads).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
flags=(-DMORVELAN_WERROR=ON)
targets=()
case "${1:-}" in
  --sanitize)
    dir=build-asan
    flags+=(-DMORVELAN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DMORVELAN_BENCH=OFF) ;;
  --tsan)
    dir=build-tsan
    flags+=(-DMORVELAN_TSAN=ON -DMORVELAN_BENCH=OFF)
    targets=(--target morvelan morvelan-gui test_run test_app test_gui_run) ;;
esac
scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
