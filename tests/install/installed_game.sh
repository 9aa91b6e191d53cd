#!/bin/bash
# The installed game: installs the build into a temporary tree (DESTDIR), then from another
# folder runs the installed game (SDL's dummy video and audio) and the installed simulator. Both
# find the installed data; what they write goes to a temporary XDG_DATA_HOME and nothing into
# the installed tree.
# Usage: installed_game.sh BUILD_DIR
set -u
build=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install"; exit 1; }
root="$work/stage/usr"
for program in vantorel vantorel-sim vantorel-check vantorel-kit vantorel-lobby; do
  [ -x "$root/bin/$program" ] || fail "bin/$program is missing"
done
for file in share/vantorel/data/clist.cfg share/vantorel/data/player1.key \
            share/applications/vantorel.desktop share/metainfo/vantorel.metainfo.xml \
            share/mime/packages/vantorel.xml \
            share/icons/hicolor/48x48/apps/vantorel.png share/icons/hicolor/256x256/apps/vantorel.png \
            share/man/man6/vantorel.6.gz share/man/man6/vantorel-sim.6.gz \
            share/man/man6/vantorel-lobby.6.gz lib/systemd/system/vantorel-lobby.service \
            share/doc/vantorel/copyright share/doc/vantorel/README.md.gz \
            share/doc/vantorel-data/copyright; do
  [ -s "$root/$file" ] || fail "$file is missing"
done
# The desktop entry names the game where it is installed, not on PATH.
grep -qx "Exec=/usr/bin/vantorel %f" "$root/share/applications/vantorel.desktop" ||
  fail "the desktop entry starts: $(grep ^Exec= "$root/share/applications/vantorel.desktop")"

# The lobby's service starts the installed program as a user of its own, hardened (systemd's
# own measure of its exposure, where systemd-analyze is at hand).
unit="$root/lib/systemd/system/vantorel-lobby.service"
grep -qx "ExecStart=/usr/bin/vantorel-lobby --port 7734" "$unit" || fail "the unit starts: $(grep ExecStart "$unit")"
grep -qx "DynamicUser=yes" "$unit" || fail "the unit does not run as a user of its own"
"$root/bin/vantorel-lobby" --version | grep -q "^vantorel-lobby " || fail "vantorel-lobby --version"
if command -v systemd-analyze >/dev/null; then
  systemd-analyze security --offline=true --threshold=20 "$unit" >"$work/security.out" 2>&1 ||
    fail "the unit's exposure: $(tail -n 1 "$work/security.out")"
fi

# The installed tree is read-only from here on, as under /usr.
chmod -R a-w "$root"
before=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
mkdir -p "$work/elsewhere" "$work/xdg"
cd "$work/elsewhere" || exit 1

# The game starts, shows its title and quits on SIGINT (SDL turns it into a quit message). An
# audio driver that does not exist makes it log that sound is off, so it has a line to write.
XDG_DATA_HOME="$work/xdg" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver \
  timeout --preserve-status -s INT 6 "$root/bin/vantorel" >"$work/game.out" 2>&1
status=$?
[ $status = 0 ] || fail "the game ended with status $status: $(cat "$work/game.out")"
[ -s "$work/xdg/vantorel/VTLerrorlog.txt" ] ||
  fail "no error log in XDG_DATA_HOME/vantorel: $(ls -la "$work/xdg/vantorel" 2>&1)"
grep -q "Sound System Disabled" "$work/xdg/vantorel/VTLerrorlog.txt" 2>/dev/null ||
  fail "the error log does not say sound is off"

# The simulator plays a battle of the installed data and records it.
XDG_DATA_HOME="$work/xdg" "$root/bin/vantorel-sim" --seed 3 --battle 0 1 0 --max-frames 300 \
  --record battle.vrp >"$work/sim.out" 2>&1
status=$?
[ $status = 3 ] || fail "the simulator ended with status $status: $(cat "$work/sim.out")"
[ -s battle.vrp ] || fail "the simulator recorded nothing"

# Runs that write nothing make no folder in the home: the checker of the installed data, the
# simulator refusing a replay that is not there.
mkdir -p "$work/bare"
env -u XDG_DATA_HOME HOME="$work/bare" "$root/bin/vantorel-check" >"$work/check.out" 2>&1 ||
  fail "vantorel-check of the installed data: $(cat "$work/check.out")"
grep -q "$root/share/vantorel/data: no problems found" "$work/check.out" ||
  fail "vantorel-check with no folder did not check the installed data: $(cat "$work/check.out")"
env -u XDG_DATA_HOME HOME="$work/bare" "$root/bin/vantorel-sim" --replay missing.vrp >/dev/null 2>&1
[ -z "$(ls -A "$work/bare")" ] || fail "a run that wrote nothing made $(find "$work/bare" -mindepth 1)"

after=$(cd "$root" && find . -printf '%p %s %T@\n' | sort)
[ "$before" = "$after" ] || fail "the installed tree changed: $(diff <(echo "$before") <(echo "$after"))"
[ -z "$(ls -A "$work/elsewhere" | grep -v '^battle.vrp$')" ] ||
  fail "files written where the game was started: $(ls -A "$work/elsewhere")"

# Installed as the README suggests, into ~/.local of a home of its own: the installed data
# (~/.local/share/vantorel/data) is not the player's folder (~/.local/share/vantorel), so
# what the game writes there survives installing again.
home="$work/home"
mkdir -p "$home/elsewhere"
mine="$home/.local/share/vantorel"
# What an earlier install left: its data in the player's folder itself, with the player's keys.
mkdir -p "$mine/stages"
cp "$build/tests/kit-data/clist.cfg" "$mine/"
echo "the player's own keys" >"$mine/player2.key"
echo "old" >"$mine/stages/dummy.bmp"
cmake --install "$build" --prefix "$home/.local" >"$work/home-install.log" 2>&1 ||
  { cat "$work/home-install.log"; fail "cmake --install --prefix ~/.local"; }
grep -q "Removed 1 files of an earlier install's data from $mine" "$work/home-install.log" ||
  fail "installing did not say it took the earlier data away: $(cat "$work/home-install.log")"
[ -e "$mine/clist.cfg" ] && fail "the earlier install's roster is still read before the data's"
[ -e "$mine/stages/dummy.bmp" ] || fail "installing removed a file it did not make"
grep -q "the player's own keys" "$mine/player2.key" || fail "installing removed the player's keys"
(cd "$home/elsewhere" && env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_STATE_HOME HOME="$home" \
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver \
  timeout --preserve-status -s INT 6 "$home/.local/bin/vantorel" >"$work/home-game.out" 2>&1)
status=$?
[ $status = 0 ] || fail "the game in ~/.local ended with status $status: $(cat "$work/home-game.out")"
[ -s "$mine/VTLerrorlog.txt" ] || fail "the game wrote no log into ~/.local/share/vantorel"
[ -e "$mine/data/VTLerrorlog.txt" ] && fail "the game wrote its log into the installed data"
# The player's own changes: keys bound otherwise, a replay kept.
cp "$mine/data/player1.key" "$mine/player1.key" && echo "changed by the player" >>"$mine/player1.key"
mkdir -p "$mine/replays/kept" && echo "a fight" >"$mine/replays/kept/final.vrp"
players=$(cd "$mine" && find . -path ./data -prune -o -type f -printf '%p %s\n' | sort)
cmake --install "$build" --prefix "$home/.local" >>"$work/home-install.log" 2>&1 ||
  fail "installing into ~/.local again"
[ -s "$mine/data/clist.cfg" ] || fail "installing again left no data"
again=$(cd "$mine" && find . -path ./data -prune -o -type f -printf '%p %s\n' | sort)
[ "$players" = "$again" ] ||
  fail "installing again changed the player's files: $(diff <(echo "$players") <(echo "$again"))"
grep -q "changed by the player" "$mine/player1.key" || fail "installing again undid the key file"
[ -z "$(ls -A "$home/elsewhere")" ] ||
  fail "files written where the game was started: $(ls -A "$home/elsewhere")"

[ $failures = 0 ] && echo "the installed game found its data and wrote only to XDG_DATA_HOME"
exit $((failures > 0))
