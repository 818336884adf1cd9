#!/usr/bin/env bash
# Builds the Debian package: a Release build of the two programs (no tests, no benchmarks) in
# build-package/ with Debian's hardening flags, made into morvelan_<version>_<arch>.deb by CPack
# (programs stripped, dependencies from dpkg-shlibdeps), copied to build/.
#   scripts/package.sh && sudo apt install ./build/morvelan_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022
scripts/install-deps.sh --package
dir=build-package
# Debian's flags without its -g and -O2 (Release adds -O3; the symbols are dropped anyway), and
# the About box's build date taken from the changelog, so that a rebuild gives the same bytes.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
export DEB_CXXFLAGS_MAINT_STRIP="-g -O2"
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l packaging/changelog -S Timestamp)
export SOURCE_DATE_EPOCH
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVELAN_TESTS=OFF \
      -DMORVELAN_BENCH=OFF "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" \
      >/dev/null
rm -f "$dir"/morvelan_*.deb
cmake --build "$dir" -j "$(nproc)" --target package
debs=("$dir"/morvelan_*.deb)
mkdir -p build
rm -f build/morvelan_*.deb
cp "${debs[@]}" build/
echo "Package: build/$(basename "${debs[0]}")"
