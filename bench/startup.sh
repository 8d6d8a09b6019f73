#!/usr/bin/env bash
# Start-up of the desktop game against a bare SDL window of the same size, both under one Xvfb server:
# the time from launch to exit of `blockfall --frames 1` (its first frame drawn and presented, then an
# orderly exit) against the bare window's launch to exit, and the peak memory (maximum resident set)
# of each. Prints the medians of RUNS runs (default 9) and the ratios: each with the renderer it picks, and
# both on the software renderer and both on OpenGL.
#   ./dev startup                      builds both and runs this
#   bench/startup.sh [BUILD_DIR]       default build/release
set -euo pipefail
build=${1:-build/release}
runs=${RUNS:-9}
game=$build/blockfall
bare=$build/bench/blockfall-bare-window
[ -x "$game" ] && [ -x "$bare" ] || { echo "startup.sh: build $game and $bare first" >&2; exit 2; }
# One run: prints the time from launch to exit in microseconds, the peak resident set in KiB and the
# processor time (user + system) in seconds. On a busy machine the processor time varies less.
measure() {
  local start end figures
  start=$(date +%s%N)
  figures=$(/usr/bin/time -f "%M %U %S" "$@" 2>&1 >/dev/null | tail -1)
  end=$(date +%s%N)
  echo "$(((end - start) / 1000)) $figures"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The runs happen inside one Xvfb server: the script runs itself again under xvfb-run.
if [ -z "${STARTUP_UNDER_XVFB:-}" ]; then
  STARTUP_UNDER_XVFB=1 xvfb-run -a -s "-screen 0 1080x1920x24" "$0" "$@"
  exit
fi
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$game" --frames 1 --window 540x960 --data-dir "$data" >/dev/null 2>&1  # the first start makes the save folder
# Turn about, so a change in the machine's load falls on all alike. Each is measured with the renderer
# it picks by itself (on a machine without a graphics device the game takes SDL's software renderer,
# SDL's own pick for the bare window is OpenGL) and with both on the same renderer.
soft=(env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0)
gl=(env SDL_RENDER_DRIVER=opengl)
for ((i = 0; i < runs; i++)); do
  measure "$bare" 540 960 >>"$data/bare.txt"
  measure "$game" --frames 1 --window 540x960 --data-dir "$data" >>"$data/game.txt"
  measure "${soft[@]}" "$bare" 540 960 >>"$data/bare-software.txt"
  measure "${soft[@]}" "$game" --frames 1 --window 540x960 --data-dir "$data" >>"$data/game-software.txt"
  measure "${gl[@]}" "$bare" 540 960 >>"$data/bare-opengl.txt"
  measure "${gl[@]}" "$game" --frames 1 --window 540x960 --data-dir "$data" >>"$data/game-opengl.txt"
done
# The medians of one kind of run: time (s), peak memory (MiB), processor time (s).
medians() {
  local file=$data/$1.txt
  echo "$(cut -d" " -f1 "$file" | median) $(cut -d" " -f2 "$file" | median) $(awk '{ print $3 + $4 }' "$file" | median)"
}
renderer() { "$game" --frames 1 --window 540x960 --data-dir "$data" --verbose 2>&1 | sed -n 's/.*Window open with the \([a-z0-9]*\) renderer.*/\1/p'; }
printf "median of %d runs (load average %s); the game picks the %s renderer here\n" "$runs" \
  "$(cut -d" " -f1 /proc/loadavg)" "$(renderer)"
printf "%-44s %12s %14s %16s\n" "" "start to exit" "peak memory" "processor time"
row() {
  awk -v label="$1" -v f="$2" 'BEGIN { split(f, v, " "); printf "%-44s %10.3f s %10.1f MiB %14.2f s\n", label, v[1] / 1e6, v[2] / 1024, v[3] }'
}
ratio() {
  awk -v label="$1" -v g="$2" -v b="$3" 'BEGIN { split(g, x, " "); split(b, y, " ");
    printf "%-44s %11.2fx %13.2fx %15.2fx\n", label, x[1] / y[1], x[2] / y[2], (y[3] > 0 ? x[3] / y[3] : 0) }'
}
b=$(medians bare) g=$(medians game) bs=$(medians bare-software) gs=$(medians game-software)
bg=$(medians bare-opengl) gg=$(medians game-opengl)
row "bare SDL window 540x960, SDL's renderer" "$b"
row "blockfall to its first frame, its renderer" "$g"
ratio "ratio, each on its own renderer" "$g" "$b"
row "bare SDL window, software renderer" "$bs"
row "blockfall, software renderer" "$gs"
ratio "ratio on the software renderer" "$gs" "$bs"
row "bare SDL window, OpenGL" "$bg"
row "blockfall, OpenGL" "$gg"
ratio "ratio on OpenGL" "$gg" "$bg"
