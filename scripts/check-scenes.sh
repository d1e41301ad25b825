#!/bin/sh
# The committed scene and level files are exactly what scripts/make-scenes.py writes: an edit
# by hand, or a script change whose output was not committed, fails here.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
python3 "$root/scripts/make-scenes.py" --out "$out"
status=0
for f in "$out"/scenes/* "$out"/prefabs/*; do
    rel=${f#"$out"/}
    if ! cmp -s "$f" "$root/content/$rel"; then
        echo "content/$rel differs from what scripts/make-scenes.py writes" >&2
        diff -u "$root/content/$rel" "$f" 2>&1 | head -20 >&2 || true
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "$(ls "$out"/scenes "$out"/prefabs | grep -c json) files match their script"
exit "$status"
