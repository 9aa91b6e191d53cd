#!/bin/bash
# The Debian packages as a packager sees them: built twice in two build folders they are the same
# bytes; lintian (pedantic, with its informational tags) finds neither an error, a warning nor a
# hardening tag in either; the data package is for every architecture and the game's depends on
# it at its own version; the desktop entry starts the game by its full path.
# Usage: package_builds.sh SOURCE_DIR
set -u
source=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for side in a b; do
  "$source/scripts/package.sh" "$work/$side" >"$work/$side.log" 2>&1 ||
    { tail -n 40 "$work/$side.log"; fail "package.sh $side"; exit 1; }
done
version=$(sed -n 's/^project(vantorel VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
game=vantorel_${version}_$(dpkg --print-architecture).deb
data=vantorel-data_${version}_all.deb
for deb in "$game" "$data"; do
  [ -s "$work/a/$deb" ] || { fail "$deb was not made: $(ls "$work/a")"; continue; }
  cmp "$work/a/$deb" "$work/b/$deb" || fail "$deb differs between two builds"
  lintian --pedantic -I "$work/a/$deb" >"$work/lintian.out" 2>&1
  grep -E '^[EWIP]: [^ ]+: hardening-' "$work/lintian.out" && fail "$deb: lintian's hardening tags"
  grep -E '^[EW]: ' "$work/lintian.out" && fail "$deb: lintian's errors or warnings"
done

field() { dpkg-deb -f "$work/a/$1" "$2"; }
[ "$(field "$data" Architecture)" = all ] || fail "vantorel-data is for $(field "$data" Architecture)"
field "$game" Depends | tr ',' '\n' | grep -qx " *vantorel-data (= $version)" ||
  fail "vantorel does not depend on its own data: $(field "$game" Depends)"
# The libraries the programs link against, as dpkg-shlibdeps finds them; none for the data.
field "$game" Depends | grep -q "libsdl2-2.0-0" || fail "vantorel's depends lack SDL: $(field "$game" Depends)"
[ -z "$(field "$data" Depends)" ] || fail "vantorel-data depends on $(field "$data" Depends)"

dpkg-deb -c "$work/a/$game" | awk '{print $6}' >"$work/game.files"
dpkg-deb -c "$work/a/$data" | awk '{print $6}' >"$work/data.files"
for file in ./usr/games/vantorel ./usr/share/doc/vantorel/README.md.gz \
            ./usr/share/doc/vantorel/copyright ./usr/share/man/man6/vantorel.6.gz; do
  grep -qx "$file" "$work/game.files" || fail "vantorel lacks $file"
done
for file in ./usr/share/vantorel/data/clist.cfg ./usr/share/icons/hicolor/48x48/apps/vantorel.png \
            ./usr/share/doc/vantorel-data/copyright ./usr/share/doc/vantorel-data/changelog.gz; do
  grep -qx "$file" "$work/data.files" || fail "vantorel-data lacks $file"
done
grep -q '^./usr/share/vantorel/' "$work/game.files" && fail "vantorel holds the data"
grep -q '^./usr/games/' "$work/data.files" && fail "vantorel-data holds programs"

mkdir "$work/unpacked"
dpkg-deb -x "$work/a/$game" "$work/unpacked"
entry="$work/unpacked/usr/share/applications/vantorel.desktop"
grep -qx "Exec=/usr/games/vantorel %f" "$entry" || fail "the desktop entry starts: $(grep ^Exec= "$entry")"
grep -q "^Exec=vantorel" "$entry" && fail "a desktop action starts the game from PATH"
desktop-file-validate "$entry" || fail "desktop-file-validate"
gzip -dc "$work/unpacked/usr/share/doc/vantorel/README.md.gz" | cmp - "$source/README.md" ||
  fail "the installed README is not the source's"

[ $failures = 0 ] && echo "two builds made the same packages, lintian-clean and hardened"
exit $((failures > 0))
