#!/usr/bin/env bash
# CPU use and peak memory of the game paced in a real window: runs BUILD/vantorel under Xvfb on
# a copy of BUILD/data (made by play.sh), measures the title screen for SECONDS, the menu with
# Up held down for SECONDS, then chooses Demonstration with xdotool and measures a computer fight
# for SECONDS and the same fight paused with the Pause key for SECONDS.
#   scripts/measure-play.sh BUILD [SECONDS] [SCREENSHOT_DIR]
# Sound and music are mixed by SDL's disk audio driver into /dev/null, so their cost counts.
# Prints the share of one core each screen used, the peak resident size, and the error log.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1"); secs=${2:-20}; shots=${3:-}
"$here/scripts/deps.sh" xvfb xdotool imagemagick >/dev/null
source "$here/scripts/xvfb-game.sh"
start_game "$build"
ticks=$(getconf CLK_TCK)
used() { awk '{print $14 + $15}' "/proc/$game/stat"; }
measure() {
  local a b
  a=$(used); sleep "$secs"; b=$(used)
  awk -v u=$((b - a)) -v t="$ticks" -v s="$secs" -v n="$1" \
      'BEGIN { printf "%s: %.2f %% of one core over %d s\n", n, 100 * u / t / s, s }'
  [[ -n $shots ]] && mkdir -p "$shots" && import -window root "$shots/$1.png"
  return 0
}
measure title
press a                                         # the menu opens on Tournament
xdotool keydown Up; sleep 0.5                   # moves to Options once, then waits for the key
measure menu-up-held
xdotool keyup Up; sleep 0.5
press Down; press Down; press Down; press Return  # Options, Tournament, Exhibition, Demonstration
sleep 4                                         # character select's presentation, the load
measure fight
press Pause                                     # frozen until Pause is pressed again
measure paused
press Pause
echo "peak resident size: $(awk '/VmHWM/ {print $2, $3}' "/proc/$game/status")"
echo "error log:"; cat "$work/VTLerrorlog.txt" 2>/dev/null || echo "(empty)"
