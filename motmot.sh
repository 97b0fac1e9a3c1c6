#!/usr/bin/env bash
# Builds Motmot and plays it, runs every test or makes its Debian package. On a
# fresh Debian 12 machine it first installs the Debian packages the command needs
# (through sudo when not root; without either it prints the line to run as root).
#   ./motmot.sh play [motmot options...]   build the game, then start it in a window
#   ./motmot.sh test                        build, then run every test (ends with CTest's summary)
#   ./motmot.sh package                     build the release game and its .deb (path on the last line)
#   ./motmot.sh web [--port N]              build the browser version and serve it with nginx
set -euo pipefail
cd "$(dirname "$0")"

# Debian packages, by the commands that need them. The game and its generated
# assets (each asset step lists its own in assets/*/packages.txt; gettext's msgfmt
# checks the interface catalogues):
game_packages=(cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-ttf-dev libjpeg-dev libpng-dev libvorbis-dev
  libsqlite3-dev nlohmann-json3-dev rapidjson-dev libcurl4-openssl-dev libarchive-dev libssl-dev libicu-dev
  gettext fonts-noto-core fonts-noto-cjk)
for list in assets/*/packages.txt; do
  [ -f "$list" ] && while read -r p; do [ -n "$p" ] && [ "${p#\#}" = "$p" ] && game_packages+=("$p"); done < "$list"
done
# The tests and benchmarks: SDL_image and SDL_mixer for the plain SDL reference
# programs, sqlite3 for the history benchmark's dump, Xvfb for the X11 window
# tests, clang and its runtime for the fuzz targets.
test_packages=(libsdl2-image-dev libsdl2-mixer-dev libgtest-dev libgmock-dev libbenchmark-dev sqlite3
  xvfb xauth clang libclang-rt-14-dev)
# The Debian package and its checks.
package_packages=(dpkg-dev lintian desktop-file-utils appstream man-db)

# step TEXT: one line saying what happens now.
step() { echo "==> $*"; }

# Installs whichever of the named packages are missing. The check needs no root;
# the install runs as root, through sudo, or not at all (then the line to run as
# root is printed). apt's own output goes to build/apt.log; its progress shows as
# one line.
install_missing() {
  local missing=() p
  for p in $(printf '%s\n' "$@" | sort -u); do
    dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "motmot.sh: ${#missing[@]} of the Debian packages it needs are missing, and installing them needs root; as root, run:" >&2
      echo "  apt-get install -y ${missing[*]}" >&2
      exit 1
    fi
    as_root=(sudo)
  fi
  mkdir -p build
  step "Installing ${#missing[@]} Debian packages: ${missing[*]} (apt's output: build/apt.log)"
  : > build/apt.log
  "${as_root[@]}" apt-get update -qq >> build/apt.log 2>&1 || apt_failed "apt-get update"
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q -o APT::Status-Fd=1 "${missing[@]}" \
    2>> build/apt.log | apt_progress || apt_failed "apt-get install"
}

apt_failed() {
  echo "motmot.sh: $1 failed; the end of build/apt.log:" >&2
  tail -n 15 build/apt.log >&2
  exit 1
}

# Reads apt's status lines (dlstatus:/pmstatus:ID:PERCENT:TEXT) from standard input
# and shows how far the download and the install are: on a terminal one line
# rewritten in place, elsewhere a line at each quarter. Other lines go to the log.
apt_progress() {
  local kind percent shown=-1 line
  while IFS= read -r line; do
    case $line in
      dlstatus:* | pmstatus:*) ;;
      *) echo "$line" >> build/apt.log; continue ;;
    esac
    kind=$([ "${line%%:*}" = dlstatus ] && echo downloaded || echo installed)
    percent=$(echo "$line" | cut -d: -f3 | cut -d. -f1)
    if [ -t 1 ]; then
      printf '\r    %s %3s%%' "$kind" "$percent"
    elif [ $((percent / 25)) -ne "$shown" ]; then
      shown=$((percent / 25))
      echo "    $kind $percent%"
    fi
  done
  if [ -t 1 ]; then printf '\r    done            \n'; fi
}

# Parallel compile jobs: one per core, but no more than the free memory holds
# (a sanitizer build of a test file takes about 1 GiB), and at least one;
# MOTMOT_JOBS caps them on a shared machine.
build_jobs() {
  if [ -n "${MOTMOT_JOBS:-}" ]; then echo "$MOTMOT_JOBS"; return; fi
  local cores available_kib
  cores=$(nproc)
  available_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
  local by_memory=$((available_kib / 1048576))
  local jobs=$((by_memory < cores ? by_memory : cores))
  echo $((jobs < 1 ? 1 : jobs))
}

# build DIR TYPE [TARGET...] -- [CMAKE OPTION...]: configures DIR (its output in
# DIR/configure.log, shown when it fails) and builds the targets (all without any).
build() {
  local dir=$1 type=$2 targets=()
  shift 2
  while [ $# -gt 0 ] && [ "$1" != -- ]; do targets+=(--target "$1"); shift; done
  [ $# -gt 0 ] && shift
  step "Configuring $dir ($type)"
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DMOTMOT_RESOURCES="$PWD/build/resources" "$@" \
    > "$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    exit 1
  fi
  step "Building $dir (${targets[*]:-everything}; the assets are made on the first build)"
  cmake --build "$dir" -j "$(build_jobs)" "${targets[@]}"
}

# Whether SDL can reach a display: an X or Wayland one, or a driver named by hand.
has_display() { [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}${SDL_VIDEODRIVER:-}" ]; }

# The release game, with Debian's optimisation and hardening flags, installed into a staging folder
# and made into build-release/motmot_*.deb, whose path is the last line printed.
make_package() {
  local flags=(DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP=-g)
  build build-release Release -- -DMOTMOT_TESTS=OFF -DMOTMOT_PACKAGED=ON \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
    -DCMAKE_CXX_FLAGS="$(env "${flags[@]}" dpkg-buildflags --get CPPFLAGS) $(env "${flags[@]}" dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(env "${flags[@]}" dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_MODULE_LINKER_FLAGS="$(env "${flags[@]}" dpkg-buildflags --get LDFLAGS)"
  step "Making the Debian package"
  bash packaging/make-deb.sh build-release
}

# ---- The browser build ---------------------------------------------------------
# The libraries are built once from Debian's sources (web/deps.sh) into a cache
# shared by the checkouts of this machine ($MOTMOT_WEB_DEPS_CACHE, by default
# ~/.cache/motmot/web-deps), one folder per set of source versions;
# build-web/game: the game for the page; build-web/site: what the server serves.
web_packages=(emscripten nginx-light chromium dpkg-dev tcl python3-fonttools npm)

install_web_missing() {
  local packages=() p
  for p in "${web_packages[@]}"; do
    # npm may come with another Node.js than Debian's (whose npm would replace it).
    [ "$p" = npm ] && command -v npm >/dev/null && continue
    packages+=("$p")
  done
  install_missing "${game_packages[@]}" "${packages[@]}"
}

# The generated assets and packages the page serves come from the desktop build.
build_web() {
  install_web_missing
  build build RelWithDebInfo assets catalogues -- -DMOTMOT_TESTS=OFF
  local deps
  deps=$(MOTMOT_JOBS=$(build_jobs) web/deps.sh "${MOTMOT_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/motmot/web-deps}" | tail -1)
  # emcc calls Python and its JavaScript optimiser needs Debian's acorn.
  PATH=/usr/bin:$PATH NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B build-web/game -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DMOTMOT_WEB_DEPS="$deps" -DMOTMOT_RESOURCES="$PWD/build/resources" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="/usr/bin/node;--no-experimental-fetch" >/dev/null
  PATH=/usr/bin:$PATH NODE_PATH=/usr/share/nodejs cmake --build build-web/game -j "$(build_jobs)"
  /usr/bin/python3 web/stage.py --game build-web/game/app --resources build/resources --packages build/packages \
    --scenes scenes --page platform/web/page --out build-web/site \
    --text core/data/*.tsv assets/packages/*.tsv scenes/*.json po/*.po
}

run_web() {
  local port=8080
  while [ $# -gt 0 ]; do
    case "$1" in
      --port) port=${2:?--port needs a number}; shift 2 ;;
      *) echo "usage: ./motmot.sh web [--port N]" >&2; exit 2 ;;
    esac
  done
  [[ "$port" =~ ^[0-9]+$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || {
    echo "motmot.sh: --port needs a port number from 1 to 65535, not \"$port\"" >&2; exit 2; }
  build_web
  echo "Motmot is served on http://127.0.0.1:$port/ (Ctrl+C stops the server)"
  exec web/nginx.sh build-web/site 127.0.0.1 "$port" build-web/nginx
}
# ---- end of the browser build ---------------------------------------------------

case "${1:-}" in
  play)
    shift
    if ! has_display; then
      echo "motmot.sh: no display found (DISPLAY and WAYLAND_DISPLAY are unset): play needs a desktop session," \
        "or ssh -X; SDL_VIDEODRIVER names another video driver" >&2
      exit 1
    fi
    install_missing "${game_packages[@]}"
    build build RelWithDebInfo -- -DMOTMOT_TESTS=OFF
    step "Starting the game"
    exec build/app/motmot "$@"
    ;;
  test)
    install_missing "${game_packages[@]}" "${test_packages[@]}" "${package_packages[@]}"
    # Tests run on the sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer);
    # the fuzz targets come from the fuzz preset's build (clang, libFuzzer), the
    # package checks from the release package.
    step "Configuring build-fuzz (the fuzz preset)"
    cmake --preset fuzz > /dev/null
    step "Building the fuzz targets in build-fuzz"
    cmake --build build-fuzz -j "$(build_jobs)"
    make_package
    # The page (build-web/site) is built too: its browser tests run with the others.
    build_web
    build build-test Sanitize -- -DMOTMOT_FUZZ_DIR="$PWD/build-fuzz" -DMOTMOT_PACKAGE_DEB="$(echo "$PWD"/build-release/motmot_*.deb)" \
      -DMOTMOT_WEB_SITE="$PWD/build-web/site"
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
    [ -z "${DISPLAY:-}" ] && export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    step "Running $(ctest --test-dir build-test -N | awk '/^Total Tests:/ {print $3}') tests on $(nproc) cores" \
      "(the fuzz targets run 30 s each, from the start)"
    ctest --test-dir build-test --output-on-failure -j "$(nproc)"
    ;;
  package)
    install_missing "${game_packages[@]}" "${package_packages[@]}"
    make_package
    ;;
  web)
    shift
    run_web "$@"
    ;;
  *)
    echo "usage: ./motmot.sh play [options] | ./motmot.sh test | ./motmot.sh package | ./motmot.sh web [--port N]" >&2
    exit 2
    ;;
esac
