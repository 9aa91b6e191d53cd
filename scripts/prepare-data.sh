#!/usr/bin/env bash
# Lays out the game data folder in a build folder. The player's key files, options and the
# error log are kept when the data is made again.
set -euo pipefail
build="$1"
data="$build/data"
mkdir -p "$data"
if [ -x "$build/vantorel-kit" ]; then
  keep=$(mktemp -d)
  for f in player1.key player2.key options.cfg VTLerrorlog.txt; do
    [ -f "$data/$f" ] && cp -p "$data/$f" "$keep/"
  done
  "$build/vantorel-kit" "$data"
  cp -p "$keep"/* "$data/" 2>/dev/null || true
  rm -rf "$keep"
fi
