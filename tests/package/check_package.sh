#!/usr/bin/env bash
# The Debian package as a desktop player gets it: its fields and layout, the
# desktop entry, the AppStream metadata, the manual page and lintian's verdict;
# then the game unpacked into a scratch folder (dpkg-deb -x) and started from
# there, keeping its progress under $XDG_DATA_HOME/motmot, else
# ~/.local/share/motmot, and finding its network module beside itself.
#
#   tests/package/check_package.sh MOTMOT_VERSION_ARCH.deb
set -uo pipefail
deb=${1:?usage: check_package.sh PACKAGE.deb}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/motmot-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failed=0 passed=0
fail() { echo "FAIL: $*"; failed=$((failed + 1)); }
pass() { passed=$((passed + 1)); }
# check DESCRIPTION COMMAND...: passes when the command succeeds.
check() {
  local what=$1
  shift
  if "$@" > "$scratch/out.txt" 2>&1; then pass; else fail "$what: $(head -c 2000 "$scratch/out.txt")"; fi
}

[ -f "$deb" ] || { echo "FAIL: no package at $deb"; exit 1; }
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
root=$scratch/unpacked
dpkg-deb -x "$deb" "$root"
app=org.motmot.Motmot

# Fields: Depends from the binaries (SDL and the system's libraries) and the fonts.
check "Depends names SDL, SQLite and the fonts: $depends" \
  bash -c '[[ $1 == *libsdl2-2.0-0* && $1 == *libsqlite3-0* && $1 == *libc6* && $1 == *fonts-noto-core* && $1 == *fonts-noto-cjk* ]]' _ "$depends"
check "Depends names the network module's libraries too: $depends" \
  bash -c '[[ $1 == *libcurl* && $1 == *libarchive* ]]' _ "$depends"
check "the section is games" test "$(dpkg-deb -f "$deb" Section)" = games

# Layout, as Debian places games.
for file in usr/games/motmot usr/lib/motmot/motmot-net.so usr/share/games/motmot/scenes/start.json \
  usr/share/games/motmot/resources/fonts/fonts.json usr/share/games/motmot/resources/po/fr.po \
  usr/share/games/motmot/packages/icons \
  usr/share/applications/$app.desktop usr/share/metainfo/$app.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/$app.svg usr/share/man/man6/motmot.6.gz \
  usr/share/doc/motmot/copyright usr/share/doc/motmot/changelog.gz; do
  check "the package holds /$file" test -e "$root/$file"
done
for size in 48 64 128 256; do
  check "a ${size} px icon" bash -c 'file "$1" | grep -q "PNG image data, $2 x $2,"' _ \
    "$root/usr/share/icons/hicolor/${size}x${size}/apps/$app.png" "$size"
done
check "the packaged program names no folder of the build machine" \
  bash -c '! grep -qa -e "$1" -e "$2" "$3"' _ "$(cd "$(dirname "$0")/../.." && pwd)" "$(dirname "$deb")" "$root/usr/games/motmot"

# Validators.
check "desktop-file-validate" desktop-file-validate "$root/usr/share/applications/$app.desktop"
check "the desktop entry's comment in twelve languages" \
  test "$(grep -cE '^Comment(\[(fr|de|tr|ru|it|es|pl|ja|zh_CN|hi|ar)\])?=' "$root/usr/share/applications/$app.desktop")" = 12
check "appstreamcli validate --no-net" appstreamcli validate --no-net "$root/usr/share/metainfo/$app.metainfo.xml"
check "the metainfo's newest release is the package's" grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/$app.metainfo.xml"
check "the manual page renders without a warning" \
  bash -c '[ -z "$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$1" 2>&1 > /dev/null)" ]' _ "$root/usr/share/man/man6/motmot.6.gz"
check "the manual page lists the options" bash -c 'zcat "$1" | grep -q -- "version"' _ "$root/usr/share/man/man6/motmot.6.gz"
if lintian --fail-on error --suppress-tags-from-file /dev/null "$deb" > "$scratch/lintian.txt" 2>&1; then pass
else fail "lintian: $(cat "$scratch/lintian.txt")"; fi
grep -q . "$scratch/lintian.txt" && sed 's/^/  lintian: /' "$scratch/lintian.txt"

# The game unpacked into the scratch folder, started from there.
game=$root/usr/games/motmot
home=$scratch/home
mkdir -p "$home"
run() { env -u XDG_DATA_HOME -u MOTMOT_NET_MODULE HOME="$home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@"; }
check "--version says the package's version" test "$(run "$game" --version)" = "motmot $version"
check "a start under XDG_DATA_HOME" run env XDG_DATA_HOME="$scratch/xdg" "$game" --exit-after-first-frame
check "... keeps its progress in \$XDG_DATA_HOME/motmot" test -s "$scratch/xdg/motmot/prefs.sqlite"
check "a start without XDG_DATA_HOME" run "$game" --exit-after-first-frame
check "... keeps its progress in ~/.local/share/motmot" test -s "$home/.local/share/motmot/prefs.sqlite"
check "the start screen from the installed scenes and resources" \
  run "$game" --headless --script - --no-cloud <<< $'expect-scene start\nexpect-active btnLearn true'
check "an export, through the network module found beside the program" \
  run "$game" export "$scratch/progress.json"
check "... writes the progress" grep -q '"format"' "$scratch/progress.json"

echo "package: $passed passed, $failed failed"
((failed == 0))
