#!/usr/bin/env bash
# The game's main job: starts the local publisher server on the build's publisher folder (the
# packaged document points there), plays the main scenario with the runner, stops the server
# and exits with the runner's status. The run report (one HTML page) goes to the build folder.
#   bash scripts/run.sh build/default
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/default}")
runner="$build/apps/adgame/adgame"
server="$build/apps/publisher-server/publisher-server"
for exe in "$runner" "$server"; do
  if [ ! -x "$exe" ]; then
    echo "run.sh: no $(basename "$exe") at $exe; build first (make build)" >&2
    exit 2
  fi
done
port=$(sed -n 's/.*ADGAME_PUBLISHER_URL:STRING=http:\/\/127.0.0.1:\([0-9]*\).*/\1/p' "$build/CMakeCache.txt")
port=${port:-18765}
work=$(mktemp -d)
"$server" --root "$build/publisher" --port "$port" --port-file "$work/port" 2>"$work/server.log" &
server_pid=$!
cleanup() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  [ -s "$work/port" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run.sh: the publisher server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
  fi
  sleep 0.05
done
cd "$root"
status=0
report="$build/run-report.html"
"$runner" --scenario content/scenarios/main.json --data-dir "$work/data" --report "$report" ||
  status=$?
echo "publisher server answered $(grep -c ' 200' "$work/server.log" || true) requests"
[ -s "$report" ] && echo "run report: $report ($(wc -c <"$report") bytes)"
exit "$status"
