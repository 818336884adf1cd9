#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing (ccache: every build tree
# compiles through it; locales-all: the tests
# run the program under a comma-decimal locale; librsvg2-bin draws the icon's PNG sizes; man-db
# and appstream check the manual pages and the AppStream data; xvfb, openbox, xdotool, x11-utils,
# imagemagick: scripts/gui-x11-check.sh drives the desktop program on a virtual display; qt6-svg-dev:
# the SVG copy of the summary plots; libfftw3-dev: the deconvolution detector's transforms). With
# --package also what makes the Debian package, with --package-checks also what checks it, with
# --fuzz clang and its libFuzzer runtime for scripts/fuzz.sh.
set -euo pipefail
packages=(cmake ninja-build ccache g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
          libfftw3-dev libhdf5-dev python3-h5py python3-numpy qt6-base-dev qt6-svg-dev qt6-qpa-plugins fonts-dejavu-core xvfb xauth locales-all
          desktop-file-utils librsvg2-bin man-db appstream openbox xdotool x11-utils imagemagick)
case "${1:-}" in
  --package) packages+=(dpkg-dev file) ;;
  --package-checks) packages+=(dpkg-dev file lintian debootstrap) ;;
  --fuzz) packages+=(clang libclang-rt-14-dev) ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
