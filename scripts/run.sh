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
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# start_server ROOT PORT: the publisher server in the background; its port lands in $work/port.
start_server() {
  rm -f "$work/port"
  "$server" --root "$1" --port "$2" --port-file "$work/port" 2>"$work/server.log" &
  server_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$work/port" ] && return 0
    if ! kill -0 "$server_pid" 2>/dev/null; then
      wait "$server_pid" 2>/dev/null || true
      server_pid=
      return 1
    fi
    sleep 0.05
  done
  return 1
}
assets=()
if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  # Something else (another run, a test) holds the build's port: serve on a free one, with the
  # documents sealed again for it, so this run neither fails nor talks to that program.
  mkdir -p "$work/publisher"
  if ! start_server "$work/publisher" 0; then
    echo "run.sh: the publisher server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
  fi
  free=$(cat "$work/port")
  echo "run.sh: port $port is taken; the publisher server uses port $free for this run." >&2
  cp -r "$build/publisher/." "$work/publisher/"
  cp -r "$build/assets" "$work/assets"
  for doc in packaged account game; do
    sed "s#http://127.0.0.1:$port#http://127.0.0.1:$free#g" "$build/content/$doc.xml" >"$work/$doc.xml"
    case $doc in
      packaged) out="$work/assets/Data.xml" ;;
      *) out="$work/publisher/$doc.txt" ;;
    esac
    "$build/apps/adconfig/adconfig" encrypt --passphrase-file "$build/config-passphrase" \
      "$work/$doc.xml" "$out" >/dev/null
  done
  assets=(--assets "$work/assets")
elif ! start_server "$build/publisher" "$port"; then
  echo "run.sh: the publisher server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
cd "$root"
status=0
report="$build/run-report.html"
if [ -z "${ADGAME_HEADLESS:-}" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
  # A person's own progress is kept between runs.
  data="${XDG_DATA_HOME:-$HOME/.local/share}/adgame"
  mkdir -p "$data"
  "$runner" --window "${assets[@]}" --data-dir "$data" --report "$report" || status=$?
else
  echo "run.sh: no display; playing the first three levels headless." >&2
  echo "run.sh: with a display, 'make run' opens the game in a window (or run: $runner --window)." >&2
  "$runner" --scenario content/scenarios/main.json "${assets[@]}" --data-dir "$work/data" \
    --report "$report" ||
    status=$?
fi
echo "publisher server answered $(grep -c ' 200' "$work/server.log" || true) requests"
[ -s "$report" ] && echo "run report: $report ($(wc -c <"$report") bytes)"
exit "$status"
