#!/usr/bin/env bash
# Installs what is missing, builds the tests with the address and undefined-behaviour
# sanitizers and runs every test, then builds the fuzz targets with clang and runs each for a
# few seconds over its seeds.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/deps.sh clang libclang-rt-14-dev vde-switch vde-wirefilter iputils-ping \
  nftables miniupnpd-nftables python3 iproute2 libxml2-utils shared-mime-info libglib2.0-bin \
  dpkg-dev lintian desktop-file-utils appstream file mandoc xz-utils
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_SANITIZE=ON \
      -DVANTOREL_WERROR=ON >/dev/null
cmake --build build/test
cd build/test
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --output-on-failure -j"$(nproc)" "$@"
cd ../..
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOREL_FUZZ=ON \
      -DVANTOREL_WERROR=ON >/dev/null
cmake --build build/fuzz
./scripts/fuzz.sh build/fuzz build/test/tests/kit-data -max_total_time=3
