#!/usr/bin/env bash
# Builds the Debian package: installs what building it needs, builds the programs optimised for
# /usr (the programs in /usr/games, where Debian keeps games), makes the package with cpack and
# checks it with lintian. The package lands in build/package/vantorel_<version>_<arch>.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh dpkg-dev lintian desktop-file-utils appstream file
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DCMAKE_INSTALL_BINDIR=games -DVANTOREL_TESTS=OFF -DVANTOREL_BENCH=OFF >/dev/null
rm -f build/package/vantorel_*.deb
cmake --build build/package
(cd build/package && cpack -G DEB)
deb=$(ls build/package/vantorel_*.deb | head -n 1)
desktop-file-validate packaging/vantorel.desktop
appstreamcli validate --no-net --pedantic packaging/vantorel.metainfo.xml || true
lintian --fail-on error "$deb"
echo "Made $deb"
