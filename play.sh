#!/usr/bin/env bash
# Installs what is missing, builds the game optimised, prepares its data folder and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF >/dev/null
cmake --build build/release
./scripts/prepare-data.sh build/release
cd build/release/data
exec ../vantorel "$@"
