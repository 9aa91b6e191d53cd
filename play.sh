#!/usr/bin/env bash
# Installs what is missing, builds the game optimised, prepares its data folder and starts it.
# Each step prints one line; what the tools print goes to build/play.log, shown when a step fails.
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p build
log=build/play.log
: >"$log"
step() {
  local what=$1
  shift
  printf '%s... ' "$what"
  if "$@" >>"$log" 2>&1; then
    echo done
  else
    echo failed
    echo "--- the end of $log:" >&2
    tail -n 30 "$log" >&2
    exit 1
  fi
}
# Installing asks for a password where it needs one, so it speaks for itself (nothing when
# everything is there).
./scripts/deps.sh
step "Configuring" cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF
step "Building (the first time takes a few minutes)" cmake --build build/release
step "Making the game's data" ./scripts/prepare-data.sh build/release
cat <<EOF
The game is build/release/vantorel, its data build/release/data (run it from there).
Keys: player one E X S D to move, 1 Fist, 2 Foot, 3 Ki Shot, 4 Ki Power-up, 5 Travel,
6 Flickstep; player two the arrows, Insert, Home, Page Up, Delete, End, Page Down.
Menus: the arrows, Return and Escape (or a pad); O plays online, R shows the replays.
Alt+Enter full screen, F12 a screenshot; the options screen changes the keys.
EOF
cd build/release/data
exec ../vantorel "$@"
