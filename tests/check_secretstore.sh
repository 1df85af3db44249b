#!/usr/bin/env bash
# Runs tst_secretstore against a private secret service: its own D-Bus session
# and gnome-keyring, under a temporary home folder.
set -euo pipefail
build="$1"
for tool in dbus-run-session gnome-keyring-daemon; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 0
  fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- bash -c '
  printf "test" | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
  QZM_SECRET_SESSION=1 "$1/bin/tst_secretstore"
' _ "$build" 2> >(grep -v "Failed to set fd limit" >&2)
