#!/usr/bin/env bash
# Optional: the compiler the fuzz targets under fuzz/ are built with (clang
# with libFuzzer and the sanitizers, llvm-symbolizer for readable stacks).
# ./test does not need it.
set -euo pipefail
PACKAGES=(clang libclang-rt-14-dev llvm)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
