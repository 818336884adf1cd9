#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled example: a synthetic
# 60-second recording with known events, analysed with its own parameter file.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
rm -rf out/example
build/morvelan --demo out/example --quiet
echo
echo "Result files in out/example/:"
ls out/example
echo
echo "First events of the event table (out/example/EXAMPLE.PRN):"
sed -n 2,7p out/example/EXAMPLE.PRN | tr -d '\r' | cut -f 1,2,3,5,7,9 | expand -t 24
