#!/usr/bin/env bash
# The game's main job: starts the local publisher server on the build's publisher folder (the
# packaged document points there), then, with a display, opens the game in a window for a
# person to play from the title screen; with none, plays the main scenario headless (the first
# three levels by autoplay) and writes its run report (one HTML page) to the build folder.
# Stops the server and exits with the runner's status.
#   bash scripts/run.sh build/default          ADGAME_HEADLESS=1 forces the headless run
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
if [ -z "${ADGAME_HEADLESS:-}" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  # A person's own progress is kept between runs.
  data="${XDG_DATA_HOME:-$HOME/.local/share}/adgame"
  mkdir -p "$data"
  "$runner" --window --data-dir "$data" --report "$report" || status=$?
else
  echo "run.sh: no display; playing the first three levels headless." >&2
  echo "run.sh: with a display, 'make run' opens the game in a window (or run: $runner --window)." >&2
  "$runner" --scenario content/scenarios/main.json --data-dir "$work/data" --report "$report" ||
    status=$?
fi
echo "publisher server answered $(grep -c ' 200' "$work/server.log" || true) requests"
[ -s "$report" ] && echo "run report: $report ($(wc -c <"$report") bytes)"
exit "$status"
