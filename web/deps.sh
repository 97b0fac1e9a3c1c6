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
  touch "$prefix/.complete"
  echo "$prefix"
  exit 0
fi

work=$out/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix/include" "$prefix/lib"
emulator="/usr/bin/node;--no-experimental-fetch"
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
  -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator"
  -DCMAKE_POSITION_INDEPENDENT_CODE=OFF -DCMAKE_C_FLAGS="-O2" -DCMAKE_CXX_FLAGS="-O2")
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig PKG_CONFIG_PATH=

# Unpacks Debian's source of $1 into a folder of its own and prints the source's
# folder; one download at a time, as the libraries build side by side.
fetch() {
  mkdir -p "$work/src-$1"
  (cd "$work/src-$1" && flock "$work/.fetching" apt-get "${apt_opts[@]}" source -qq "$1") >&2
  find "$work/src-$1" -mindepth 1 -maxdepth 1 -type d | head -1
}

cmake_build() {  # folder, options...
  local dir=$1; shift
  emcmake cmake -S "$dir" -B "$dir/build-web" "${cmake_common[@]}" "$@"
  cmake --build "$dir/build-web" -j "$jobs"
  cmake --install "$dir/build-web"
}

# Compiles the given sources with emcc, $jobs at a time, into lib$1.a; the words
# before "--" are the compiler's options.
compile_archive() {
  local name=$1; shift
  local flags=()
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  local objects=$work/objects-$name
  mkdir -p "$objects"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'o="$1/$(echo "$2" | tr / _).o"; shift 2; emcc "$@" -c "$0" -o "$o"' \
    {} "$objects" {} "${flags[@]}" || return 1
  emar rcs "$prefix/lib/lib$name.a" "$objects"/*.o
}

build_zlib() {  # the library and its headers, not the example programs
  (cd "$1" && CFLAGS=-O2 emconfigure ./configure --static --prefix="$prefix" && emmake make -j "$jobs" libz.a &&
    emmake make install)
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
# HarfBuzz as its one amalgamated source, with FreeType and one thread (what its
# own build would find for the page).
build_harfbuzz() {
  compile_archive harfbuzz -O2 -DNDEBUG -w -fno-exceptions -fno-rtti -fno-threadsafe-statics -DHB_NO_MT \
    -DHAVE_FREETYPE=1 -DHAVE_FT_GET_VAR_BLEND_COORDINATES -DHAVE_FT_SET_VAR_BLEND_COORDINATES -DHAVE_FT_DONE_MM_VAR \
    -DHAVE_ATEXIT -DHAVE_UNISTD_H -DHAVE_STDBOOL_H -I"$prefix/include/freetype2" -- "$1/src/harfbuzz.cc"
  mkdir -p "$prefix/include/harfbuzz"
  cp "$1"/src/hb*.h "$prefix/include/harfbuzz/"
}
# SDL2 as SDL ships it for emscripten (its premade SDL_config_emscripten.h, so no
# configure run): the core with the page's back-ends of video, rendering, audio,
# events and timers, and the stubs the core links (joystick, haptic, sensor, power,
# threads); no tests, no other platform's drivers.
build_libsdl2() {
  local s=$1/src parts=()
  parts+=("$s"/*.c "$s"/atomic/*.c "$s"/audio/*.c "$s"/audio/{disk,dummy,emscripten}/*.c "$s"/cpuinfo/*.c)
  parts+=("$s"/dynapi/*.c "$s"/events/*.c "$s"/file/*.c "$s"/filesystem/emscripten/*.c "$s"/haptic/*.c)
  parts+=("$s"/haptic/dummy/*.c "$s"/hidapi/SDL_hidapi.c "$s"/joystick/*.c "$s"/joystick/emscripten/*.c "$s"/libm/*.c)
  parts+=("$s"/loadso/dlopen/*.c "$s"/locale/*.c "$s"/locale/emscripten/*.c "$s"/misc/*.c "$s"/misc/emscripten/*.c)
  parts+=("$s"/power/*.c "$s"/power/emscripten/*.c "$s"/render/*.c "$s"/render/{opengles2,software}/*.c)
  parts+=("$s"/sensor/*.c "$s"/sensor/dummy/*.c "$s"/stdlib/*.c "$s"/thread/*.c "$s"/thread/generic/*.c)
  parts+=("$s"/timer/*.c "$s"/timer/unix/*.c "$s"/video/*.c "$s"/video/{emscripten,yuv2rgb}/*.c)
  compile_archive SDL2 -O2 -DNDEBUG -w -fno-strict-aliasing -I"$1/include" -idirafter "$s/video/khronos" -- "${parts[@]}"
  mkdir -p "$prefix/include/SDL2"
  cp "$1"/include/*.h "$prefix/include/SDL2/"
}
# SDL_ttf is one source file, shaping with HarfBuzz.
build_libsdl2-ttf() {
  compile_archive SDL2_ttf -O2 -DNDEBUG -w -DTTF_USE_HARFBUZZ=1 -I"$prefix/include/SDL2" \
    -I"$prefix/include/freetype2" -I"$prefix/include/harfbuzz" -- "$1/SDL_ttf.c"
  cp "$1/SDL_ttf.h" "$prefix/include/SDL2/"
}
# SQLite's one-file amalgamation is generated by its own build on the host (lemon and
# the Tcl scripts), then compiled for the page: one thread, no extension loading, and
# exclusive locking so that write-ahead logging keeps its index in memory (the page has
# no shared memory for a -shm file).
build_sqlite3() {
  (cd "$1" && mkdir -p host && cd host && ../configure >/dev/null && make sqlite3.c sqlite3.h)
  compile_archive sqlite3 -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1 \
    -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -- "$1/host/sqlite3.c"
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

# Fetches and builds the libraries named, one after the other, each logged to
# $work/NAME.log; on a failure, says which and shows the end of its log.
build_in_order() {
  local s dir started
  for s in "$@"; do
    started=$(date +%s)
    dir=$(fetch "$s" 2>>"$work/$s.log")
    [ -n "$dir" ] || { echo "web/deps.sh: apt-get source $s unpacked nothing (see $work/$s.log)" >&2; return 1; }
    # Run apart so that the build stops at its first failing step (a function
    # called as a condition would go on after one).
    "build_$s" "$dir" >>"$work/$s.log" 2>&1 &
    if ! wait $!; then
      echo "web/deps.sh: building $s for the page failed; the end of $work/$s.log:" >&2
      tail -30 "$work/$s.log" >&2
      return 1
    fi
    echo "web/deps.sh: $s $(source_version "$s") built in $(( $(date +%s) - started )) s" >&2
  done
}

# Chains of libraries that need each other's headers, built side by side (a
# configure run keeps about one core busy); SDL_ttf needs them all.
chains=("zlib libpng1.6 freetype harfbuzz" "libsdl2" "libjpeg-turbo" "sqlite3" "libogg libvorbis")
pids=()
for chain in "${chains[@]}"; do
  # shellcheck disable=SC2086  # a chain is a list of names
  build_in_order $chain &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" = 0 ] || exit 1
build_in_order libsdl2-ttf &
wait $! || exit 1
# Header-only libraries come from the host's Debian packages as they are.
cp -r /usr/include/nlohmann /usr/include/rapidjson "$prefix/include/"
# emscripten 3.1.6's libc++ has coroutines under <experimental/coroutine> only.
cp "$here/include/coroutine" "$prefix/include/"
echo "$key_text" > "$prefix/.complete"
rm -rf "$work"
# Builds of other versions are of no more use once no checkout has used them for a
# fortnight (checkouts of other branches may still build with them).
find "$out" -mindepth 2 -maxdepth 2 -name .complete -mtime +14 -printf '%h\n' | xargs -r rm -rf
find "$out" -mindepth 1 -maxdepth 1 -type d -name 'work-*' ! -name "work-$key" -mtime +1 -exec rm -rf {} +
echo "$prefix"
