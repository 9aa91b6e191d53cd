#!/usr/bin/env bash
# Builds the Debian packages: installs what building them needs, builds the programs optimised
# for /usr (the programs in /usr/games, where Debian keeps games) with Debian's hardening flags
# (dpkg-buildflags: fortified functions, stack protector, read-only relocations bound at start,
# position-independent programs), makes the packages with cpack and checks them with lintian.
# Two builds of the same commit make the same bytes: the time stamps are the last commit's
# (SOURCE_DATE_EPOCH, unless it is set; outside a git clone, as in a source release, the time
# of CMakeLists.txt, which git archive sets to the commit's) and the build folders' paths are
# left out of the programs. The packages land in BUILD_DIR (build/package by default):
# vantorel_<version>_<arch>.deb (the programs) and vantorel-data_<version>_all.deb (the data).
# Usage: package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)
build=${1:-build/package}
./scripts/deps.sh dpkg-dev lintian desktop-file-utils appstream file
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  if [ -e .git ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
  else
    SOURCE_DATE_EPOCH=$(stat -c %Y CMakeLists.txt)
  fi
fi
export SOURCE_DATE_EPOCH
mkdir -p "$build"
build=$(realpath "$build")
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
prefix_maps="-ffile-prefix-map=$source=. -ffile-prefix-map=$build=."
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS) $prefix_maps" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DCMAKE_INSTALL_BINDIR=games -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF >/dev/null
rm -f "$build"/vantorel*.deb
cmake --build "$build"
(cd "$build" && cpack -G DEB >/dev/null)
desktop-file-validate "$build/packaging/vantorel.desktop"
appstreamcli validate --no-net --pedantic packaging/vantorel.metainfo.xml || true
for deb in "$build"/vantorel*.deb; do
  lintian --fail-on error,warning "$deb"
  echo "Made $deb"
done
