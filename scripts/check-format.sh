#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the project's .clang-format style.
# `make format` rewrites them in place.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.hpp' '*.h' '*.cc')
[ ${#files[@]} -eq 0 ] && exit 0
if ! clang-format --dry-run -Werror "${files[@]}"; then
  echo "check-format: files above are not formatted; run 'make format'" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
