#!/usr/bin/env bash
# Lists the C++ sources that the root .clang-format would change and fails
# when there is one: the files given, or every source of the tree (src,
# tests, tools, bench, fuzz). scripts/format.sh formats them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
clang_format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$clang_format" >/dev/null; then
  echo "$clang_format not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
. "$root/scripts/sources.sh"
unformatted="$(
  list_sources "$@" | xargs -0 -r -n 1 -P "${QZM_JOBS:-4}" sh -c \
    '"$0" --style=file "$1" | cmp -s - "$1" || printf "%s\n" "$1"' "$clang_format" | sort
)"
if [ -n "$unformatted" ]; then
  echo "Not formatted as .clang-format says (scripts/format.sh formats them):"
  printf '%s\n' "$unformatted"
  exit 1
fi
