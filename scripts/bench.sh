#!/usr/bin/env bash
# Runs every benchmark binary of a build (the default preset builds them) and prints its figures.
set -euo pipefail
dir=${1:-build/default}
shopt -s nullglob
for b in "$dir"/bench/*/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
