# Sourced by the scripts that drive the game in a real window: starts BUILD/vantorel under a
# fresh Xvfb on a copy of BUILD/data and gives them the keys.
#   start_game BUILD [FILE...]   FILE: paths in the copy to remove first
# Sets `work` (the copy), `game` (the game's process) and DISPLAY; everything is stopped and
# removed when the calling script exits. Sound and music go to SDL's disk driver and /dev/null,
# so their cost counts.
start_game() {
  local build=$1
  shift
  [[ -x $build/vantorel && -d $build/data ]] || { echo "run ./play.sh first (no $build/data)"; exit 2; }
  work=$(mktemp -d)
  cp -r "$build/data"/. "$work"/
  rm -rf "$work/VTLerrorlog.txt"
  for f in "$@"; do rm -rf "${work:?}/$f"; done
  local display=":$((200 + RANDOM % 300))"
  Xvfb "$display" -ac -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  game=""
  trap stop_game EXIT
  sleep 1
  export DISPLAY=$display SDL_AUDIODRIVER=${SDL_AUDIODRIVER-disk} SDL_DISKAUDIOFILE=/dev/null
  (cd "$work" && exec "$build/vantorel") &
  game=$!
  sleep 3
}

stop_game() {
  [[ -n $game ]] && kill "$game" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}

# Presses KEY (an xdotool key name) for SECONDS (0.15 unless given), then waits half a second.
press() {
  xdotool keydown "$1"
  sleep "${2:-0.15}"
  xdotool keyup "$1"
  sleep 0.5
}
