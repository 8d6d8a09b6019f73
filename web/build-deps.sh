#!/usr/bin/env bash
# Builds the libraries of the browser build (SDL2, FreeType, SDL2_ttf, SDL2_mixer, Box2D, nlohmann-json) for
# WebAssembly from Debian's own source packages, once, into a cache:
#   web/build-deps.sh CACHE_DIR
# CACHE_DIR/prefix then holds the static libraries, headers and CMake packages. A library already
# built (its stamp file exists) is skipped; each build's time goes to CACHE_DIR/times.txt.
#
# The source packages come through a private apt configuration under CACHE_DIR: its deb-src entries
# are copied from this machine's own apt sources, so no server name is written anywhere here and the
# system's apt setup is left as it is. Emscripten's ports (which download) are never used.
set -euo pipefail

cache=$(realpath -m "${1:?usage: build-deps.sh CACHE_DIR}")
prefix=$cache/prefix
src=$cache/src
apt_dir=$cache/apt
mkdir -p "$prefix" "$src" "$apt_dir"
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# Emscripten's cache must be the local, frozen one shipped by Debian: nothing is built into it or
# fetched for it.
export EM_FROZEN_CACHE=1
unset EM_CACHE

# --- a private apt with the deb-src twins of the machine's sources ---------------------------------
apt_opts=()
setup_apt() {
  local list=$apt_dir/sources.list parts=$apt_dir/sources.list.d
  mkdir -p "$parts" "$apt_dir/lists/partial" "$apt_dir/archives/partial"
  : >"$list"
  rm -f "$parts"/*
  # One-line entries: "deb [opts] URI suite comp..." becomes "deb-src [opts] URI suite comp...".
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$f" >>"$list"
  done
  # deb822 entries: each stanza whose Types has deb gets Types: deb-src.
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*[[:space:]]deb([[:space:]]|\n|$)/ {
           sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); sub(/^\n/, ""); print }' "$f" \
      >"$parts/$(basename "$f")"
  done
  apt_opts=(-o "Dir::Etc::SourceList=$list" -o "Dir::Etc::SourceParts=$parts"
            -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
            -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
  if [ ! -f "$apt_dir/updated" ]; then
    echo "web deps: reading the source package lists"
    apt-get "${apt_opts[@]}" update -qq
    touch "$apt_dir/updated"
  fi
}

# Unpacks Debian's source package NAME into $src and prints its folder.
fetch_source() {
  local name=$1 dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | head -n1)
  if [ -z "$dir" ]; then
    [ ${#apt_opts[@]} -gt 0 ] || setup_apt >&2
    (cd "$src" && apt-get "${apt_opts[@]}" source -qq "$name" >&2)
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | head -n1)
  fi
  [ -n "$dir" ] || { echo "web deps: no source for $name" >&2; exit 1; }
  echo "$dir"
}

# Runs "build_NAME SOURCE_DIR" once, timing it.
step() {
  local name=$1 package=$2 stamp=$cache/$1.done
  [ -f "$stamp" ] && return 0
  local dir start
  dir=$(fetch_source "$package")
  echo "web deps: building $name from $(basename "$dir")"
  start=$(date +%s)
  "build_$name" "$dir" >"$cache/$name.log" 2>&1 || { echo "web deps: $name failed, see $cache/$name.log" >&2; exit 1; }
  echo "$name $(basename "$dir") $(( $(date +%s) - start ))s" | tee -a "$cache/times.txt"
  touch "$stamp"
}

cmake_web() {  # SOURCE BUILD [cmake options]
  local source=$1 build=$2; shift 2
  emcmake cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$build" -j"$jobs"
  cmake --install "$build"
}

build_sdl2() {
  cmake_web "$1" "$cache/build/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
}

build_freetype() {
  cmake_web "$1" "$cache/build/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_sdl2_ttf() {
  cmake_web "$1" "$cache/build/sdl2_ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_INSTALL=ON
}

build_sdl2_mixer() {
  # Every clip is made in code: no decoder is needed.
  cmake_web "$1" "$cache/build/sdl2_mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
    -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2MIXER_INSTALL=ON
}

build_box2d() {
  cmake_web "$1" "$cache/build/box2d" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF \
    -DBOX2D_BUILD_DOCS=OFF
}

build_nlohmann_json() {
  cmake_web "$1" "$cache/build/nlohmann_json" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

step sdl2 libsdl2
step freetype freetype
step sdl2_ttf libsdl2-ttf
step sdl2_mixer libsdl2-mixer
step box2d box2d
step nlohmann_json nlohmann-json3
