#!/usr/bin/env bash
# Formats the C++ sources in place with the root .clang-format: the files
# given, or every source of the tree (src, tests, tools, bench, fuzz).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
clang_format="${CLANG_FORMAT:-clang-format}"
. "$root/scripts/sources.sh"
list_sources "$@" | xargs -0 -r -n 20 -P "${QZM_JOBS:-4}" "$clang_format" -i --style=file
