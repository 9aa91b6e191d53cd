#!/usr/bin/env bash
# Makes the source release of the committed tree (HEAD, or the commit given): git archive, so
# only the files git keeps (no build folders, no made data), as OUT_DIR/vantorel-VERSION.tar.xz
# with everything under vantorel-VERSION/. The same commit makes the same bytes (git archive
# dates every file by the commit).
# Usage: source-release.sh [OUT_DIR] [COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build}
commit=${2:-HEAD}
version=$(git show "$commit:CMakeLists.txt" | sed -n 's/^project(vantorel VERSION \([0-9.]*\).*/\1/p')
[ -n "$version" ] || { echo "source-release.sh: no version in CMakeLists.txt" >&2; exit 1; }
mkdir -p "$out"
tarball="$out/vantorel-$version.tar.xz"
git archive --format=tar --prefix="vantorel-$version/" "$commit" | xz -9 -T1 >"$tarball.part"
mv "$tarball.part" "$tarball"
echo "Made $tarball"
