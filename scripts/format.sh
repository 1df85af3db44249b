#!/usr/bin/env bash
# Formats the C++ sources in place with the root .clang-format: the files
# given, or every source of the tree (src, tests, tools, bench, fuzz).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
clang_format="${CLANG_FORMAT:-clang-format}"
if [ $# -gt 0 ]; then
  printf '%s\0' "$@"
else
  git ls-files -z --cached --others --exclude-standard -- \
    'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' \
    'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h'
fi | xargs -0 -r -n 20 -P "${QZM_JOBS:-4}" "$clang_format" -i --style=file
