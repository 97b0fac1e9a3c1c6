#!/usr/bin/env bash
# Builds the libraries of the browser build (SDL2, SDL2_ttf, FreeType, HarfBuzz,
# SQLite, libpng, zlib, libjpeg-turbo, libogg, libvorbis) as static WebAssembly
# libraries from Debian's source packages, once: the install folder is named after
# the source versions, emscripten's version and this script, so a second run finds
# it and builds nothing. Prints the install folder on its last line.
#   web/deps.sh OUT_DIR        (OUT_DIR: build-web/deps)
set -euo pipefail
out=$(realpath -m "${1:?usage: web/deps.sh OUT_DIR}")
here=$(dirname "$(realpath "$0")")
jobs=${MOTMOT_JOBS:-$(nproc)}
# emcc calls Python and its JavaScript optimiser needs Debian's acorn.
export PATH=/usr/bin:$PATH NODE_PATH=/usr/share/nodejs
sources=(zlib libpng1.6 libjpeg-turbo freetype harfbuzz libsdl2 libsdl2-ttf sqlite3 libogg libvorbis)

# A private apt state whose source entries are the machine's Debian entries turned
# into deb-src entries, so that `apt-get source` works without touching the system.
apt_dir=$out/apt
apt_opts=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")

write_source_entries() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # deb822 files: each stanza of type deb for one of this release's suites.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v codename="$codename" 'BEGIN { RS=""; ORS="\n\n" }
      $0 ~ "(^|\n)Types:[^\n]*deb" && $0 ~ "(^|\n)Suites:[^\n]*" codename && $0 !~ "(^|\n)Enabled: *no" {
        sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); print }' "$f"
  done > "$apt_dir/sources/debian-src.sources"
  # One-line entries of this release.
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v codename="$codename" '$1 == "deb" && $0 ~ codename { $1 = "deb-src"; print }' "$f"
  done > "$apt_dir/sources/debian-src.list"
  [ -s "$apt_dir/sources/debian-src.sources" ] || [ -s "$apt_dir/sources/debian-src.list" ] || {
    echo "web/deps.sh: no Debian apt source entry for $codename to derive deb-src entries from" >&2; exit 1; }
}

source_version() {
  apt-cache "${apt_opts[@]}" showsrc "$1" | awk '/^Version:/ { print $2; exit }'
}

write_source_entries
apt-get "${apt_opts[@]}" update -qq
key_text="$(emcc --version | head -1) $(sha256sum "$0" | cut -c1-16)"
for s in "${sources[@]}"; do
  v=$(source_version "$s")
  [ -n "$v" ] || { echo "web/deps.sh: apt-get source knows no package $s" >&2; exit 1; }
  key_text+=" $s=$v"
done
key=$(echo "$key_text" | sha256sum | cut -c1-16)
prefix=$out/$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$out/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
log=$work/build.log
emulator="/usr/bin/node;--no-experimental-fetch"
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator"
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DCMAKE_C_FLAGS="-O2" -DCMAKE_CXX_FLAGS="-O2")
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig PKG_CONFIG_PATH=

fetch() {  # unpacks Debian's source of $1 and prints its folder
  (cd "$work" && apt-get "${apt_opts[@]}" source -qq "$1" >>"$log" 2>&1)
  find "$work" -maxdepth 1 -mindepth 1 -type d -newer "$work/.started-$1" | head -1
}

cmake_build() {  # folder, options...
  local dir=$1; shift
  emcmake cmake -S "$dir" -B "$dir/build-web" "${cmake_common[@]}" "$@" >>"$log" 2>&1
  cmake --build "$dir/build-web" -j "$jobs" >>"$log" 2>&1
  cmake --install "$dir/build-web" >>"$log" 2>&1
}

build_zlib() {
  (cd "$1" && CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" install) >>"$log" 2>&1
}
build_libpng1.6() {
  cmake_build "$1" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DZLIB_ROOT="$prefix"
}
build_libjpeg-turbo() {
  cmake_build "$1" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF
}
# FreeType reads gzip-compressed fonts with the zlib built above (its own copy would
# clash with it when the game links both).
build_freetype() {
  cmake_build "$1" -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$prefix" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}
build_harfbuzz() {
  cmake_build "$1" -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_HAVE_GRAPHITE2=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
}
build_libsdl2() {
  cmake_build "$1" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}
build_libsdl2-ttf() {
  cmake_build "$1" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
}
# SQLite's one-file amalgamation is generated by its own build on the host (lemon and
# the Tcl scripts), then compiled for the page: one thread, no extension loading, and
# exclusive locking so that write-ahead logging keeps its index in memory (the page has
# no shared memory for a -shm file).
build_sqlite3() {
  (cd "$1" && mkdir -p host && cd host && ../configure >/dev/null && make sqlite3.c sqlite3.h) >>"$log" 2>&1
  emcc -O2 -c "$1/host/sqlite3.c" -o "$work/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_LOCKING_MODE=1 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 >>"$log" 2>&1
  emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
  cp "$1/host/sqlite3.h" "$prefix/include/"
  [ -f "$1/src/sqlite3ext.h" ] && cp "$1/src/sqlite3ext.h" "$prefix/include/"
  mkdir -p "$prefix/lib/pkgconfig"
  printf 'prefix=%s\nName: sqlite3\nDescription: SQLite\nVersion: %s\nLibs: -L${prefix}/lib -lsqlite3\nCflags: -I${prefix}/include\n' \
    "$prefix" "$(source_version sqlite3)" > "$prefix/lib/pkgconfig/sqlite3.pc"
}
build_libogg() {
  cmake_build "$1" -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
}
build_libvorbis() {
  cmake_build "$1" -DBUILD_TESTING=OFF
}

for s in "${sources[@]}"; do
  started=$(date +%s)
  touch "$work/.started-$s"
  sleep 1  # the unpacked folder is found as the one newer than this mark
  dir=$(fetch "$s")
  [ -n "$dir" ] || { echo "web/deps.sh: apt-get source $s unpacked nothing (see $log)" >&2; exit 1; }
  if ! "build_$s" "$dir"; then
    echo "web/deps.sh: building $s for the page failed; the end of $log:" >&2
    tail -30 "$log" >&2
    exit 1
  fi
  echo "web/deps.sh: $s $(source_version "$s") built in $(( $(date +%s) - started )) s" >&2
done
# Header-only libraries come from the host's Debian packages as they are.
cp -r /usr/include/nlohmann /usr/include/rapidjson "$prefix/include/"
# emscripten 3.1.6's libc++ has coroutines under <experimental/coroutine> only.
cp "$here/include/coroutine" "$prefix/include/"
echo "$key_text" > "$prefix/.complete"
# Builds of other versions are of no more use.
find "$out" -mindepth 1 -maxdepth 1 -type d ! -name "$key" ! -name apt -exec rm -rf {} +
echo "$prefix"
