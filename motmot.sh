#!/usr/bin/env bash
# Builds Motmot and plays it or runs every test. On a fresh Debian 12 machine it
# first installs the Debian packages the build needs (with sudo when not root).
#   ./motmot.sh play [motmot options...]   build, then start the game in a window
#   ./motmot.sh test                        build, then run every test (ends with CTest's summary)
set -euo pipefail
cd "$(dirname "$0")"

packages=(cmake ninja-build g++ pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libjpeg-dev libpng-dev libvorbis-dev
  libsqlite3-dev sqlite3 nlohmann-json3-dev rapidjson-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libarchive-dev libssl-dev libicu-dev curl gettext
  fonts-noto-core fonts-noto-cjk xvfb xauth clang libclang-rt-14-dev)
for list in assets/*/packages.txt; do
  [ -f "$list" ] && while read -r p; do [ -n "$p" ] && [ "${p#\#}" = "$p" ] && packages+=("$p"); done < "$list"
done

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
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

build() {
  local dir=$1 type=$2
  shift 2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DMOTMOT_RESOURCES="$PWD/build/resources" "$@" >/dev/null
  cmake --build "$dir" -j "$(build_jobs)"
}

case "${1:-}" in
  play)
    shift
    install_missing
    build build RelWithDebInfo
    exec build/app/motmot "$@"
    ;;
  test)
    install_missing
    # Tests run on the sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer);
    # the fuzz targets come from the fuzz preset's build (clang, libFuzzer).
    cmake --preset fuzz >/dev/null
    cmake --build build-fuzz -j "$(build_jobs)"
    build build-test Sanitize -DMOTMOT_FUZZ_DIR="$PWD/build-fuzz"
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
    [ -z "${DISPLAY:-}" ] && export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    ctest --test-dir build-test --output-on-failure -j "$(nproc)"
    ;;
  *)
    echo "usage: ./motmot.sh play [options] | ./motmot.sh test" >&2
    exit 2
    ;;
esac
