#!/usr/bin/env bash
# Start-up of the desktop game against a bare SDL window of the same size, both under one Xvfb server:
# the time from launch to exit of `blockfall --frames 1` (its first frame drawn and presented, then an
# orderly exit) against the bare window's launch to exit, and the peak memory (maximum resident set)
# of each. Prints the medians of RUNS runs (default 9) and the ratios.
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
# Turn about, so a change in the machine's load falls on both alike.
for ((i = 0; i < runs; i++)); do
  measure "$bare" 540 960 >>"$data/bare.txt"
  measure "$game" --frames 1 --window 540x960 --data-dir "$data" >>"$data/game.txt"
done
bare_us=$(cut -d" " -f1 "$data/bare.txt" | median)
bare_kb=$(cut -d" " -f2 "$data/bare.txt" | median)
bare_cpu=$(awk '{ print $3 + $4 }' "$data/bare.txt" | median)
game_us=$(cut -d" " -f1 "$data/game.txt" | median)
game_kb=$(cut -d" " -f2 "$data/game.txt" | median)
game_cpu=$(awk '{ print $3 + $4 }' "$data/game.txt" | median)
awk -v bt="$bare_us" -v bm="$bare_kb" -v bc="$bare_cpu" -v gt="$game_us" -v gm="$game_kb" -v gc="$game_cpu" \
  -v n="$runs" -v load="$(cut -d" " -f1 /proc/loadavg)" 'BEGIN {
  printf "median of %d runs (load average %s)  start to exit   peak memory   processor time\n", n, load
  printf "bare SDL window 540x960        %14.3f s  %8.1f MiB  %12.2f s\n", bt / 1e6, bm / 1024, bc
  printf "blockfall, to its first frame  %14.3f s  %8.1f MiB  %12.2f s\n", gt / 1e6, gm / 1024, gc
  printf "ratio                          %14.2fx   %8.2fx    %12.2fx\n", gt / bt, gm / bm, (bc > 0 ? gc / bc : 0)
}'
