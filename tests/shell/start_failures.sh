#!/bin/bash
# The game started where it cannot run, with no terminal to read: no display (and no driver
# asked for in SDL_VIDEODRIVER), or no game data. Each ends with status 1 and says why on
# standard error and in the log, instead of running unseen.
# Usage: start_failures.sh VANTOREL KIT_DATA
set -u
game=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# $1: the folder to start in; $2: what standard error says; $3: what the log says.
expect() {
  (cd "$1" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$work/home" \
    XDG_DATA_HOME="$work/home/data" SDL_AUDIODRIVER=dummy timeout 20 "$game" >"$work/out" 2>"$work/err")
  status=$?
  [ $status = 1 ] || fail "in $1: status $status, not 1: $(cat "$work/err")"
  grep -q "$2" "$work/err" || fail "in $1: standard error does not say \"$2\": $(cat "$work/err")"
  [ -s "$work/out" ] && fail "in $1: printed on standard output: $(cat "$work/out")"
  log=$(cat "$1/VTLerrorlog.txt" "$work/home/data/vantorel/VTLerrorlog.txt" 2>/dev/null)
  grep -q "$3" <<<"$log" || fail "in $1: the log does not say \"$3\": $log"
}

# A data folder of links, written only where the links are not.
mkdir -p "$work/played" "$work/empty"
for entry in "$data"/*; do ln -s "$entry" "$work/played/"; done
expect "$work/played" "No display to open the game's window on" "Register Class Failed!"
expect "$work/empty" "vantorel: no game data" "no game data"

[ $failures = 0 ] && echo "each failure to start ended the game with status 1 and said why"
exit $((failures > 0))
