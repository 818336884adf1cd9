#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh >/dev/null
mkdir -p out
build/morvelan --save-params out/example.mvl
echo "Parameters in effect, written to out/example.mvl:"
tr -d '\r' < out/example.mvl
