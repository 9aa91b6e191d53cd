#!/bin/bash
# Opening a replay file: the replay files' type (packaging/vantorel-mime.xml) is well-formed and,
# installed into a temporary data folder, names a .vrp file and a file that only begins as a
# replay does; `vantorel FILE` plays a replay given alone whatever its name (SDL's dummy video
# and audio), and any other bare argument is refused as unknown.
# Usage: open_replay.sh VANTOREL SIM KIT SOURCE_DIR
set -u
game=$(realpath "$1")
sim=$(realpath "$2")
kit=$(realpath "$3")
source_dir=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
source "$source_dir/tests/sim/online_common.sh"
link_data "$kit" "$work/data"
rm -f "$work/data/settings.cfg"  # the window's settings are the game's own to write

# A short battle, recorded; the same bytes under a name of no replay.
(cd data && "$sim" --seed 4 --battle 0 1 0 --max-frames 300 --record ../short.vrp) \
  >sim.out 2>&1
[ -s short.vrp ] || { cat sim.out; fail "the simulator recorded nothing"; exit 1; }
cp short.vrp "battle from friday.bin"
printf 'notes\n' >notes.txt
printf 'VTLRPLX\0 not quite\n' >almost.vrp

# The type, by name and by the first eight bytes.
xml=$source_dir/packaging/vantorel-mime.xml
if command -v xmllint >/dev/null; then
  xmllint --noout "$xml" || fail "vantorel-mime.xml is not well-formed"
else
  echo "xmllint is missing: the type's XML is checked by update-mime-database alone"
fi
if ! command -v update-mime-database >/dev/null; then
  echo "update-mime-database is missing (shared-mime-info): the type is not checked"
else
  mkdir -p xdg/mime/packages
  cp "$xml" xdg/mime/packages/vantorel.xml
  update-mime-database xdg/mime >mime.out 2>&1 || fail "update-mime-database: $(cat mime.out)"
  grep -q "^application/x-vantorel-replay$" xdg/mime/types 2>/dev/null ||
    fail "the type is not in the database: $(cat xdg/mime/types 2>&1)"
  grep -q "VTLRPLY" xdg/mime/magic 2>/dev/null || fail "the type's magic is not in the database"
  query=""
  if command -v xdg-mime >/dev/null; then
    query="xdg-mime query filetype"
  elif command -v gio >/dev/null; then
    query="gio_type"
    gio_type() { gio info -a standard::content-type "$1" | sed -n 's/.*standard::content-type: //p'; }
  fi
  if [ -z "$query" ]; then
    echo "neither xdg-mime nor gio is at hand: the files' type is not asked"
  else
    for file in short.vrp "battle from friday.bin"; do
      type=$(XDG_DATA_HOME="$work/xdg" XDG_DATA_DIRS="$work/xdg:/usr/share" $query "$work/$file")
      [ "$type" = application/x-vantorel-replay ] || fail "$file is of type \"$type\""
    done
    type=$(XDG_DATA_HOME="$work/xdg" XDG_DATA_DIRS="$work/xdg:/usr/share" $query "$work/notes.txt")
    [ "$type" != application/x-vantorel-replay ] || fail "notes.txt is taken for a replay"
  fi
fi

# `vantorel FILE`: a replay plays (to its end, status 0); anything else is an unknown argument.
run_game() {
  (cd data && XDG_DATA_HOME="$work/xdg" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 60 "$game" "$@") >game.out 2>&1
}
for file in short.vrp "battle from friday.bin"; do
  run_game "$work/$file"
  status=$?
  [ $status = 0 ] || fail "vantorel \"$file\" ended with status $status: $(cat game.out)"
  ! grep -q "cannot play\|another way" game.out || fail "vantorel \"$file\": $(cat game.out)"
done
(cd data && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 "$game" ../short.vrp) \
  >game.out 2>&1 || fail "a replay named from the data folder: $(cat game.out)"
for arg in "$work/notes.txt" "$work/almost.vrp" "$work/missing.vrp" short.vrp; do
  run_game "$arg"
  status=$?
  [ $status = 2 ] || fail "vantorel \"$arg\" ended with status $status: $(cat game.out)"
  grep -q "unknown argument \"$arg\"" game.out || fail "vantorel \"$arg\": $(cat game.out)"
done

[ $failures = 0 ] && echo "replay files are a type of their own and vantorel FILE plays them"
exit $((failures > 0))
