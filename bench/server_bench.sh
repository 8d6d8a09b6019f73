#!/usr/bin/env bash
# The score server against nginx on loopback, in one run (./dev bench server):
#   1. POST of new bests (every request a new id, each higher than the last) to blockfall-scores on SQLite;
#   2. GET /score.php of the resulting 100-entry list from blockfall-scores;
#   3. GET of the same list as a static file from nginx with as many workers as the server has threads.
#   4. GET /score.php from blockfall-scores and from nginx again with many connections at once (--many M);
#   5. the server's memory: resident size after the runs, its peak, and with M idle connections held;
#   6. POST of new bests to a second blockfall-scores on a Redis of the run's own (--redis off skips it).
# Prints requests/s, p99 latency and errors of each, the GET ratio (server / nginx) and the memory.
#   bench/server_bench.sh SERVER_EXE [--seconds S] [--threads N] [--connections C] [--many M]
set -euo pipefail

exe=${1:?the blockfall-scores program}
shift
seconds=5 threads=2 connections=64 many=2000 redis=on
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --connections) connections=$2; shift 2 ;;
    --many) many=$2; shift 2 ;;
    --redis) redis=$2; shift 2 ;;
    *) echo "server bench: unknown option $1 (--seconds S, --threads N, --connections C, --many M, --redis on|off)" >&2
      exit 2 ;;
  esac
done

work=$(mktemp -d "${TMPDIR:-/tmp}/blockfall-bench-XXXXXX")
chmod 755 "$work"
server_pid= nginx_pid= redis_pid= redis_server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  [ -n "$redis_server_pid" ] && kill "$redis_server_pid" 2>/dev/null && wait "$redis_server_pid" 2>/dev/null
  [ -n "$redis_pid" ] && kill "$redis_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null
  sleep 0.2
  rm -rf "$work"
}
trap cleanup EXIT

# A fresh secret of the right form for this run only.
auth=$(head -c 32 /dev/urandom | base64)
BLOCKFALL_SCORE_AUTH=$auth "$exe" --store "sqlite:$work/scores.db" --port 0 --port-file "$work/port" \
  --threads "$threads" --access-log off 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 1 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || { echo "server bench: the server did not start" >&2; cat "$work/server.log" >&2; exit 1; }
port=$(cat "$work/port")

# Every request of a wrk thread is a new id whose value rises, so every one is a new best.
cat >"$work/post.lua" <<EOF
local next_thread = 0
function setup(thread)
  thread:set("tid", next_thread)
  next_thread = next_thread + 1
end
function init(args) n = 0 end
function request()
  n = n + 1
  local id = string.format("%08x-%04x-4000-8000-%012x", tid, 0, n)
  local body = "data=%7B%22id%22%3A%22" .. id .. "%22%2C%22name%22%3A%22Bench%20" .. tid ..
               "%22%2C%22value%22%3A" .. (n * 16 + tid) .. "%7D"
  return wrk.format("POST", "/score.php", {
    ["Authorization"] = "$auth",
    ["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
EOF

# One wrk run: "requests/s p99 errors", from wrk's report (errors: socket errors and non-2xx answers).
# CONNECTIONS in the environment overrides --connections for the run.
measure() {
  local name=$1; shift
  wrk -t2 -c"${CONNECTIONS:-$connections}" -d"${seconds}s" --latency "$@" >"$work/$name.txt" 2>&1
  awk '
    /Requests\/sec:/ { rps = $2 }
    /^ +99%/ { p99 = $2 }
    /Socket errors:/ { gsub(/,/, ""); errors += $4 + $6 + $8 + $10 }
    /Non-2xx or 3xx responses:/ { errors += $5 }
    END { printf "%s %s %d\n", rps, p99, errors }' "$work/$name.txt"
}

read -r post_rps post_p99 post_errors < <(measure post -s "$work/post.lua" "http://127.0.0.1:$port/score.php")

# The list as it stands now (100 entries), for nginx to serve as a file.
mkdir -p "$work/www"
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /score.php HTTP/1.1\r\nHost: bench\r\nAuthorization: %s\r\nConnection: close\r\n\r\n' "$auth" >&3
sed '1,/^\r$/d' <&3 >"$work/www/score.php"
exec 3<&-
chmod 644 "$work/www/score.php"
bytes=$(wc -c <"$work/www/score.php")
entries=$(grep -o '"id"' "$work/www/score.php" | wc -l)

read -r get_rps get_p99 get_errors < <(measure get -H "Authorization: $auth" "http://127.0.0.1:$port/score.php")

cat >"$work/nginx.conf" <<EOF
worker_processes $threads;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
daemon off;
events { worker_connections 4096; }
http {
  access_log off;
  sendfile on;
  tcp_nopush on;
  keepalive_requests 100000000;
  open_file_cache max=16;
  server {
    listen 127.0.0.1:0;
    root $work/www;
    location / { default_type application/json; }
  }
}
EOF
# nginx takes no free port by itself: try a few.
nginx_port=
for _ in $(seq 1 20); do
  candidate=$((20000 + RANDOM % 40000))
  sed -i "s/listen 127.0.0.1:[0-9]*;/listen 127.0.0.1:$candidate;/" "$work/nginx.conf"
  nginx -c "$work/nginx.conf" -p "$work" -e "$work/nginx-error.log" 2>>"$work/nginx-error.log" &
  nginx_pid=$!
  sleep 0.3
  if kill -0 "$nginx_pid" 2>/dev/null; then nginx_port=$candidate; break; fi
  nginx_pid=
done
[ -n "$nginx_port" ] || { echo "server bench: nginx did not start" >&2; cat "$work/nginx-error.log" >&2; exit 1; }
read -r nginx_rps nginx_p99 nginx_errors < <(measure nginx "http://127.0.0.1:$nginx_port/score.php")
nginx_many_rps=- nginx_many_p99=- nginx_many_errors=-
[ "$many" -gt 0 ] && read -r nginx_many_rps nginx_many_p99 nginx_many_errors < <(CONNECTIONS=$many measure \
  nginx-many "http://127.0.0.1:$nginx_port/score.php")

# The server's memory with many connections held open that send nothing (each waiting for its first
# request, as idle clients do); then as many connections asking at once; then its peak memory.
kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$server_pid/status"; }
many_rps=- many_p99=- many_errors=- idle_rss=- idle_held=0
rss_before=$(kib VmRSS)
if [ "$many" -gt 0 ]; then
  held=()
  for _ in $(seq 1 "$many"); do
    exec {fd}<>"/dev/tcp/127.0.0.1/$port" || break
    held+=("$fd")
  done
  idle_held=${#held[@]}
  sleep 0.5
  idle_rss=$(kib VmRSS)
  for fd in "${held[@]}"; do exec {fd}>&-; done
  read -r many_rps many_p99 many_errors < <(CONNECTIONS=$many measure many -H "Authorization: $auth" \
    "http://127.0.0.1:$port/score.php")
fi
rss_peak=$(kib VmHWM)

# The same stream of new bests to a server whose store is Redis (the store of several servers).
rpost_rps=- rpost_p99=- rpost_errors=-
if [ "$redis" = on ]; then
  redis_port=
  for _ in $(seq 1 20); do
    candidate=$((20000 + RANDOM % 40000))
    redis-server --bind 127.0.0.1 --port "$candidate" --dir "$work" --save "" --appendonly no \
      --logfile "$work/redis.log" &
    redis_pid=$!
    for _ in $(seq 1 40); do
      redis-cli -h 127.0.0.1 -p "$candidate" info server 2>/dev/null | tr -d '\r' |
        grep -qx "process_id:$redis_pid" && { redis_port=$candidate; break; }
      kill -0 "$redis_pid" 2>/dev/null || break
      sleep 0.05
    done
    [ -n "$redis_port" ] && break
    kill "$redis_pid" 2>/dev/null || true
    redis_pid=
  done
  [ -n "$redis_port" ] || { echo "server bench: redis-server did not start" >&2; cat "$work/redis.log" >&2; exit 1; }
  BLOCKFALL_SCORE_AUTH=$auth "$exe" --store "redis://127.0.0.1:$redis_port" --port 0 \
    --port-file "$work/redis-port" --threads "$threads" --access-log off 2>"$work/redis-server.log" &
  redis_server_pid=$!
  for _ in $(seq 1 100); do [ -s "$work/redis-port" ] && break; sleep 0.05; done
  [ -s "$work/redis-port" ] || { echo "server bench: the server on Redis did not start" >&2; cat "$work/redis-server.log" >&2; exit 1; }
  read -r rpost_rps rpost_p99 rpost_errors < <(measure redis-post -s "$work/post.lua" \
    "http://127.0.0.1:$(cat "$work/redis-port")/score.php")
fi

ratio=$(awk -v a="$get_rps" -v b="$nginx_rps" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
echo "score server benchmark: wrk -t2 -c$connections -d${seconds}s on loopback, $threads server threads / nginx workers"
echo "list: $entries entries, $bytes bytes"
printf '%-34s %12s %10s %8s\n' "" "requests/s" "p99" "errors"
printf '%-34s %12s %10s %8s\n' "POST new bests (blockfall-scores)" "$post_rps" "$post_p99" "$post_errors"
printf '%-34s %12s %10s %8s\n' "GET list (blockfall-scores)" "$get_rps" "$get_p99" "$get_errors"
printf '%-34s %12s %10s %8s\n' "GET list (nginx, static file)" "$nginx_rps" "$nginx_p99" "$nginx_errors"
[ "$many" -gt 0 ] &&
  printf '%-34s %12s %10s %8s\n' "GET list, $many connections" "$many_rps" "$many_p99" "$many_errors" \
    "GET list (nginx), $many connections" "$nginx_many_rps" "$nginx_many_p99" "$nginx_many_errors"
[ "$redis" = on ] &&
  printf '%-34s %12s %10s %8s\n' "POST new bests (on Redis)" "$rpost_rps" "$rpost_p99" "$rpost_errors"
for run in post get nginx many nginx-many redis-post; do
  [ -f "$work/$run.txt" ] && grep -h "Socket errors" "$work/$run.txt" | sed "s/^ */  $run: /" || true
done
echo "GET ratio blockfall-scores / nginx: $ratio (goal >= 1.0); POST goal >= 20000/s; errors goal 0"
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
if [ "$idle_held" -gt 0 ]; then
  echo "server memory: $(mib "$rss_before") after the POST and GET runs; $(mib "$idle_rss") with $idle_held idle" \
    "connections held open ($(awk -v a="$idle_rss" -v b="$rss_before" -v n="$idle_held" \
      'BEGIN { printf "%.1f", (a - b) / n }') KiB each); $(mib "$rss_peak") at its peak"
else
  echo "server memory: $(mib "$rss_before") after the runs, $(mib "$rss_peak") at its peak"
fi
