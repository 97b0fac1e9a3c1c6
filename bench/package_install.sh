#!/usr/bin/env bash
# The Debian package as a new player meets it: a fresh Debian 12 root made with
# debootstrap (minbase), the package installed there with
# `apt-get install ./motmot_*.deb` (apt fetching its Depends), then the game
# started as a user who is not root: its version, a first start on the dummy
# video driver keeping its progress in ~/.local/share/motmot, the start screen
# driven headless, an export through the network module, and a start in a real X
# window under Xvfb. Needs root (debootstrap, chroot) and the Debian mirror; not
# part of the tests. Prints what the install fetched and how long each step took.
#
#   sudo bench/package_install.sh [build-release/motmot_VERSION_ARCH.deb]   (KEEP=1 keeps the root)
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deb=$(realpath "${1:-$(ls "$here"/build-release/motmot_*.deb 2>/dev/null | head -n 1)}" 2>/dev/null) || deb=
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "usage: bench/package_install.sh PACKAGE.deb (./motmot.sh package makes one)" >&2
  exit 2
fi
[ "$(id -u)" -eq 0 ] || { echo "package_install.sh: debootstrap and chroot need root" >&2; exit 2; }
command -v debootstrap > /dev/null || { echo "package_install.sh: install debootstrap first" >&2; exit 2; }
mirror=${MIRROR:-http://deb.debian.org/debian}
root=$(mktemp -d /var/tmp/motmot-debootstrap-XXXXXX)
chmod 755 "$root"  # the root of the system inside, which every user walks through
mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}"; done
  if [ "${KEEP:-0}" = 1 ]; then echo "kept: $root"; else rm -rf "$root"; fi
  if ((failed)); then echo "the log: $root.log"; else rm -f "$root.log"; fi
}
trap cleanup EXIT
failed=0 passed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
# timed TEXT COMMAND...: runs the command, saying how long it took; output in $root.log.
timed() {
  local what=$1 start=$SECONDS
  shift
  if "$@" >> "$root.log" 2>&1; then
    echo "  $what: $((SECONDS - start)) s"
    passed=$((passed + 1))
  else
    fail "$what (see the end of $root.log)"
    tail -n 20 "$root.log"
  fi
}
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin:/usr/games \
  DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }
as_player() { in_root su - player -c "$1"; }

echo "package: $deb ($(du -h "$deb" | cut -f1))"
timed "debootstrap bookworm (minbase)" debootstrap --variant=minbase bookworm "$root" "$mirror"
for fs in proc dev sys; do mount --bind "/$fs" "$root/$fs" && mounted+=("$root/$fs"); done
cp /etc/resolv.conf "$root/etc/resolv.conf" 2> /dev/null
before=$(du -sm --exclude=proc --exclude=sys --exclude=dev "$root" | cut -f1)
cp "$deb" "$root/tmp/"
timed "apt-get update" in_root apt-get update -q
timed "apt-get install ./$(basename "$deb")" in_root apt-get install -y -q "/tmp/$(basename "$deb")"
after=$(du -sm --exclude=proc --exclude=sys --exclude=dev "$root" | cut -f1)
echo "  the install added $((after - before)) MB to the root, with $(grep -c '^Setting up' "$root.log") packages set up"
timed "a user who is not root" in_root useradd --create-home --shell /bin/bash player

version=$(dpkg-deb -f "$deb" Version)
[ "$(as_player 'motmot --version')" = "motmot $version" ] && passed=$((passed + 1)) ||
  fail "motmot --version, found on the player's PATH, did not say motmot $version"
timed "a first start (dummy video driver)" \
  as_player 'SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy motmot --exit-after-first-frame'
[ -s "$root/home/player/.local/share/motmot/prefs.sqlite" ] && passed=$((passed + 1)) ||
  fail "no progress in ~player/.local/share/motmot after the first start"
timed "the start screen, headless" \
  as_player "printf 'expect-scene start\nclick btnLearn\nscene\n' | motmot --headless --script - --no-cloud"
timed "an export through the network module" as_player 'motmot export progress.json && grep -q format progress.json'
timed "xvfb installed in the root for a real window" in_root apt-get install -y -q --no-install-recommends xvfb xauth
timed "a start in an X window (Xvfb, no window manager)" \
  as_player "SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' motmot --exit-after-first-frame"
echo "package_install: $passed passed, $failed failed"
((failed == 0))
