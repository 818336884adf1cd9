#!/usr/bin/env bash
# Installs the Debian package into a fresh Debian 12 root, as a user would with apt, and runs the
# installed programs there: morvelan --version, --demo and a frame picture, morvelan-gui --help,
# and the desktop program started on the offscreen platform. Then removes the package and checks
# that nothing is left behind but the user's own files (settings, the example).
# Needs root, debootstrap and the Debian mirror; takes about 5 minutes (half of it debootstrap).
# Usage: scripts/install-test.sh [build/morvelan_VERSION_ARCH.deb]   (default: the one in build/)
set -euo pipefail
given=${1:+$(realpath -e "$1")}
cd "$(dirname "$0")/.."
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
if [ -n "$given" ]; then
  deb=$given
else
  debs=(build/morvelan_*.deb)
  [ -e "${debs[0]}" ] || { echo "no build/morvelan_*.deb: run scripts/package.sh" >&2; exit 1; }
  deb=${debs[0]}
fi
[ "$(id -u)" -eq 0 ] || { echo "install-test.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
scripts/install-deps.sh --package-checks >/dev/null

root=$(mktemp -d /var/tmp/morvelan-root.XXXXXX)
chmod 755 "$root"
cleanup() {
  umount "$root/proc" 2>/dev/null || true
  rm -rf --one-file-system "$root"
}
trap cleanup EXIT
step() { printf '\n== %s\n' "$*"; }
in_root() { chroot "$root" "$@"; }
# As the user lab (uid 1000), with the environment of a login session and nothing else.
as_user() {
  chroot --userspec=1000:1000 "$root" env -i HOME=/home/lab USER=lab LOGNAME=lab \
    PATH=/usr/bin:/bin LANG=C.UTF-8 XDG_RUNTIME_DIR=/run/user/1000 "$@"
}
# Every path in the root but the kernel's, the logs, caches and package databases.
file_list() {
  (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./run -o -path ./tmp \
      -o -path ./var/log -o -path ./var/cache -o -path ./var/lib/dpkg -o -path ./var/lib/apt \) \
      -prune -o -print | sort)
}

# MORVELAN_BOOTSTRAP_CACHE=FILE.tar keeps the fresh root between runs (made on the first).
cache=${MORVELAN_BOOTSTRAP_CACHE:-}
if [ -n "$cache" ] && [ -s "$cache" ]; then
  step "fresh bookworm root from $cache"
  tar -C "$root" -xf "$cache"
else
  step "debootstrap --variant=minbase bookworm ($mirror)"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.log" 2>&1 ||
    { tail -20 "$root.log" >&2; rm -f "$root.log"; exit 1; }
  rm -f "$root.log"
  [ -z "$cache" ] || tar -C "$root" -cf "$cache" .
fi
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
echo "lab:x:1000:1000:Lab user:/home/lab:/bin/sh" >>"$root/etc/passwd"
echo "lab:x:1000:" >>"$root/etc/group"
mkdir -p "$root/home/lab" "$root/run/user/1000"
chown 1000:1000 "$root/home/lab" "$root/run/user/1000"
chmod 700 "$root/run/user/1000"
cp "$deb" "$root/tmp/"
pkg=/tmp/$(basename "$deb")

step "apt install $pkg (without recommended packages: the dependencies alone must do)"
# apt's own remarks (no /dev/pts, no init system) go to a log shown only when it fails.
quietly() {
  "$@" >"$root/tmp/apt.log" 2>&1 || { cat "$root/tmp/apt.log" >&2; return 1; }
}
quietly in_root apt-get update
quietly env DEBIAN_FRONTEND=noninteractive chroot "$root" \
  apt-get install -y --no-install-recommends "$pkg"
in_root dpkg-query -W -f='${Package} ${Version}\n' morvelan
installed=$(in_root dpkg-query -W -f='${db:Status-Abbrev}\n' | grep -c '^ii')
echo "$installed packages installed in the root"
# The state with the dependencies but without the package, to compare with after removing it.
quietly in_root dpkg --purge morvelan
before=$(file_list)
quietly in_root dpkg -i "$pkg"

step "morvelan --version"
as_user /usr/bin/morvelan --version
step "morvelan --demo /home/lab/morvelan-example"
as_user /usr/bin/morvelan --demo /home/lab/morvelan-example | tee "$root/tmp/demo.txt"
grep -q '^Found [0-9]* of [0-9]* known events' "$root/tmp/demo.txt"
step "morvelan --frames-png (a frame picture drawn headless)"
as_user /usr/bin/morvelan --quiet --params /home/lab/morvelan-example/example.mvl \
  --set "Enable Sweep Display=1" --set "Frame length (samples)=10000" --set "Frames=6" \
  --frames-png /home/lab/pictures /home/lab/morvelan-example/example.abf 2>&1 |
  tee "$root/tmp/png.txt"
picture=$root/home/lab/pictures/example_0006.png
file -b "$picture" | grep -q '^PNG image data, 1200 x 800' ||
  { echo "no frame picture" >&2; exit 1; }
cp "$picture" "$(dirname "$deb")/install-test-frame.png"   # to look at: drawn with the root's fonts
if [ -s "$root/tmp/png.txt" ]; then echo "messages while drawing" >&2; exit 1; fi
step "morvelan-gui --help (QT_QPA_PLATFORM=offscreen)"
as_user QT_QPA_PLATFORM=offscreen /usr/bin/morvelan-gui --help
step "morvelan-gui starts and waits in its file dialog (offscreen, ended after 5 s)"
rc=0
as_user QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/morvelan-gui >"$root/tmp/gui.txt" 2>&1 ||
  rc=$?
cat "$root/tmp/gui.txt"
[ "$rc" -eq 124 ] || { echo "morvelan-gui ended by itself with status $rc" >&2; exit 1; }
[ -s "$root/home/lab/.config/morvelan/MORVELAN.ini" ] || { echo "no settings file" >&2; exit 1; }
step "the manual pages and the copyright file are installed"
for f in man/man1/morvelan.1.gz man/man1/morvelan-gui.1.gz doc/morvelan/copyright; do
  [ -s "$root/usr/share/$f" ] || { echo "not installed: /usr/share/$f" >&2; exit 1; }
done

step "apt remove morvelan: nothing left but the user's files"
quietly env DEBIAN_FRONTEND=noninteractive chroot "$root" apt-get remove -y morvelan
after=$(file_list)
left=$(comm -13 <(echo "$before") <(echo "$after") | grep -v '^\./home/lab/' || true)
gone=$(comm -23 <(echo "$before") <(echo "$after") || true)
echo "user's files kept: $(comm -13 <(echo "$before") <(echo "$after") | grep -c '^\./home/lab/')"
if [ -n "$left$gone" ]; then
  echo "left behind:" $left >&2
  echo "gone:" $gone >&2
  exit 1
fi
echo
echo "install test passed: $deb"
