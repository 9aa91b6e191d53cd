#!/usr/bin/env bash
# A new player's first tournament fight in the real window: runs BUILD/vantorel under Xvfb on a
# copy of BUILD/data (made by play.sh), opens the tournament with xdotool, picks Fenna and plays
# her against Korrin, the first opponent, with scripts/keyboard_player.py (a player who guards
# then punches, reading the screen). When the fight's replay is written it prints the result as
# vantorel-sim reads it back from the replay, and keeps a screenshot of every half second.
#   scripts/play-first-opponent.sh BUILD [SHOTS_DIR]
# The computer plays at random, so the player wins some fights and loses others.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1"); shots=$(realpath -m "${2:-first-fight}")
"$here/scripts/deps.sh" xvfb xdotool imagemagick python3-xlib >/dev/null
[[ -x $build/vantorel-sim ]] || { echo "run ./play.sh first (no $build/vantorel-sim)"; exit 2; }
source "$here/scripts/xvfb-game.sh"
start_game "$build" replays
press Return; sleep 1                     # the title's menu, on Tournament
press Return; sleep 4                     # character select, once its figures are in
# Down a row and right: Fenna. The keys are held a while, as the screen reads the keyboard once a
# frame (a held key moves the cursor only once); Fist puts the cursor back on the first box, so a
# key the screen missed can be tried again.
for try in 1 2 3 4; do
  press x 0.4; press d 0.4
  /usr/bin/python3 "$here/scripts/keyboard_player.py" --is-fenna-shown && break
  ((try < 4)) || { echo "the cursor did not reach Fenna"; exit 1; }
  press 1 0.4
done
press Return; sleep 1                     # chosen (Fist would put the cursor back on the first box)
/usr/bin/python3 "$here/scripts/keyboard_player.py" 240 "$shots" "$work/replays/*.vrp"
replay=$(ls "$work"/replays/*.vrp 2>/dev/null | head -1)
[[ -n $replay ]] || { echo "no replay: the fight did not end within four minutes"; exit 1; }
cp "$replay" "$shots/"
summary=$("$build/vantorel-sim" --data "$work" --replay "$replay" 2>&1 >/dev/null | tail -1)
echo "$summary"
case $summary in
  *'"result":1'*) echo "Fenna beat Korrin (screenshots and replay in $shots)" ;;
  *) echo "Korrin won this time (screenshots and replay in $shots)" ;;
esac
