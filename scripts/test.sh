#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (under ASan+UBSan with --sanitize; with
# --tsan the tests labelled "threads" under ThreadSanitizer: the run layer's, the console's, a
# console batch drawing frame pictures and the desktop program's batches on the offscreen platform).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh "$@"
case "${1:-}" in
  --sanitize) ctest --test-dir build-asan --output-on-failure -j "$(nproc)" ;;
  --tsan)
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
      ctest --test-dir build-tsan --output-on-failure -j "$(nproc)" -L threads ;;
  *) ctest --test-dir build --output-on-failure -j "$(nproc)" ;;
esac
