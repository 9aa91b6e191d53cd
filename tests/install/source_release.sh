#!/bin/bash
# The source release: made from the last commit, small, holding no build folder or made data,
# the same bytes when made twice, and it configures and builds (a program, offline) where it is
# unpacked, outside any git clone.
# Usage: source_release.sh SOURCE_DIR
set -u
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A release is made from a clone; a tree unpacked from a release has no history to make one of.
[ -e "$source/.git" ] || { echo "not a git clone"; exit 77; }
"$source/scripts/source-release.sh" "$work/one" >"$work/release.log" 2>&1 ||
  { cat "$work/release.log"; fail "source-release.sh"; exit 1; }
"$source/scripts/source-release.sh" "$work/two" >/dev/null 2>&1
version=$(sed -n 's/^project(vantorel VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
tarball="$work/one/vantorel-$version.tar.xz"
[ -s "$tarball" ] || { fail "no vantorel-$version.tar.xz: $(ls "$work/one")"; exit 1; }
cmp "$tarball" "$work/two/vantorel-$version.tar.xz" || fail "two releases of one commit differ"
size=$(stat -c %s "$tarball")
[ "$size" -lt 5000000 ] || fail "the release is $size bytes"

tar -tJf "$tarball" >"$work/list"
grep -v "^vantorel-$version/" "$work/list" && fail "files outside vantorel-$version/"
grep -E "^vantorel-$version/(build[^/]*|data|\.git)/" "$work/list" | head -n 3 | grep . &&
  fail "the release holds build folders, made data or git's files"
git -C "$source" ls-tree -r --name-only HEAD | sed "s|^|vantorel-$version/|" | sort >"$work/kept"
grep -v '/$' "$work/list" | sort | comm -13 - "$work/kept" | head -n 3 | grep . &&
  fail "files git keeps are missing"

mkdir "$work/unpacked"
tar -xJf "$tarball" -C "$work/unpacked"
tree="$work/unpacked/vantorel-$version"
cmake -S "$tree" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOREL_TESTS=OFF \
      -DVANTOREL_BENCH=OFF >"$work/configure.log" 2>&1 ||
  { tail -n 30 "$work/configure.log"; fail "the release does not configure"; exit 1; }
cmake --build "$work/build" --target vantorel-check >"$work/build.log" 2>&1 ||
  { tail -n 30 "$work/build.log"; fail "the release does not build vantorel-check"; exit 1; }
"$work/build/vantorel-check" --help 2>&1 | grep -q "vantorel-check" ||
  fail "the built vantorel-check says: $("$work/build/vantorel-check" --help 2>&1)"

[ $failures = 0 ] && echo "the source release is small, the same twice, and builds"
exit $((failures > 0))
