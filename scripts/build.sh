#!/usr/bin/env bash
# Configures and builds into ./build (or $QZM_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QZM_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja ${QZM_CMAKE_ARGS:-}
cmake --build "$build" -j "${QZM_JOBS:-$(nproc)}"
