#!/usr/bin/env bash
# Installs what is missing and builds into build/ (or build-asan/ with --sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build
flags=(-DMORVELAN_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  flags+=(-DMORVELAN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DMORVELAN_BENCH=OFF)
fi
scripts/install-deps.sh
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
