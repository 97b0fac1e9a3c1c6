#!/usr/bin/env bash
# Makes the Debian package of a release build (./motmot.sh package builds one in
# build-release): installs the build into a staging folder as Debian places games,
# strips the binaries, works out Depends with dpkg-shlibdeps, writes the control
# and md5sums files and builds BUILD_DIR/motmot_VERSION_ARCH.deb with dpkg-deb.
# The package's path is the last line printed.
#
#   packaging/make-deb.sh BUILD_DIR
set -euo pipefail
if [ $# -ne 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
  echo "usage: packaging/make-deb.sh BUILD_DIR (a configured and built release build)" >&2
  exit 2
fi
build=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
version=$(dpkg-parsechangelog -l "$here/changelog" -S Version)
arch=$(dpkg --print-architecture)
# Staged where dpkg-shlibdeps expects a package's files, beside a control file naming it.
work=$build/deb
stage=$work/debian/motmot
deb=$build/motmot_${version}_${arch}.deb

rm -rf "$work" "$build"/motmot_*.deb
mkdir -p "$work/debian"
printf 'Source: motmot\n\nPackage: motmot\nArchitecture: any\n' > "$work/debian/control"
DESTDIR=$stage cmake --install "$build" --prefix /usr > "$build/install.log"
program=$stage/usr/games/motmot
module=$stage/usr/lib/motmot/motmot-net.so
for binary in "$program" "$module"; do
  [ -f "$binary" ] || { echo "make-deb.sh: the build installed no $binary" >&2; exit 1; }
done
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$program" "$module"

# Owners are root in the package (dpkg-deb --root-owner-group); modes as Debian's.
find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$program"

# Depends: the libraries the game and its module link, as dpkg-shlibdeps names
# them, and the fonts the game draws its text with (read from the system's font
# folders, so no binary names them).
mkdir -p "$stage/DEBIAN"  # also marks the package's root for dpkg-shlibdeps
shlibs=$(cd "$work" && dpkg-shlibdeps -O -e"${program#"$work"/}" -e"${module#"$work"/}" | sed -n 's/^shlibs:Depends=//p')
[ -n "$shlibs" ] || { echo "make-deb.sh: dpkg-shlibdeps found no libraries in $program" >&2; exit 1; }
fonts=$(grep -o '"/[^"]*"' "$stage/usr/share/games/motmot/resources/fonts/fonts.json" | tr -d '"' | sort -u |
  xargs -r dpkg-query -S | cut -d: -f1 | sort -u | paste -sd, | sed 's/,/, /g')

cat > "$stage/DEBIAN/control" <<CONTROL
Package: motmot
Version: $version
Architecture: $arch
Maintainer: $(dpkg-parsechangelog -l "$here/changelog" -S Maintainer)
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $shlibs${fonts:+, $fonts}
Section: games
Priority: optional
Description: French vocabulary game with flash cards and word games
 Motmot teaches French vocabulary: 100 animals, each with a picture, a
 recorded pronunciation and its name in twelve languages. Learn them on
 flash cards, then play a picture quiz, falling words, spelling against the
 clock, a listening quiz and picture scenes; points, missions and coins mark
 the way. More categories (fruit, vegetables, the body, clothes) come with
 the game, ready to add. Progress stays on the computer and can be backed up
 to one file.
CONTROL
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum > DEBIAN/md5sums)
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

# Every file dated as the release, so that a build of the same sources makes the same package.
epoch=$(dpkg-parsechangelog -l "$here/changelog" -S Timestamp)
find "$stage" -exec touch -h -d "@$epoch" {} +
# gzip: the pictures and recordings are compressed already, and xz would take six times as long for 3% less.
SOURCE_DATE_EPOCH=$epoch dpkg-deb --root-owner-group -Zgzip -z9 --build "$stage" "$deb" > /dev/null
echo "$deb"
