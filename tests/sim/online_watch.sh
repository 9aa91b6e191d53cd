#!/bin/bash
# Spectators watching live online battles of two vantorel-sim processes, each side and each
# watcher playing from a data folder of its own: through a vantorel-lobby process on 127.0.0.1
# (a watcher there from the start; a relayed match slowed to last seconds, with one watcher from
# the start and one that comes in mid-battle), and straight at a host's port. Every watcher prints
# the players' summary and records their replay byte for byte, and the players' battle is the
# same with watchers as without. A host nobody plays at is given up on, saying so.
# Usage: online_watch.sh SIM LOBBY DATA
set -u
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
SIM=$(realpath "$1")
LOBBY=$(realpath "$2")
kit=$(realpath "$3")
work=$(mktemp -d)
lobbyPid=
trap '[ -n "$lobbyPid" ] && kill "$lobbyPid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work" || exit 1
source "$here/online_common.sh"
for side in host join watch late; do link_data "$kit" "$work/$side"; done
key_scripts 4000

start_lobby "$LOBBY"
port=$((20000 + ($$ * 7) % 30000))

# watch NAME ARGS...: a watcher in the background from the folder NAME, its replay NAME.vrp.
watch() {
  local name=$1
  shift
  rm -f "$name.vrp"
  timeout 120 "$SIM" --data "$work/$name" "$@" --record "$name.vrp" 2>"$name.err" &
}
# players HOSTARGS JOINARGS [BETWEEN]: one battle; statuses in hs and js, summaries in hl and jl,
# and the seconds it took in took. BETWEEN runs once the host has started, before the joiner.
players() {
  rm -f host.vrp join.vrp code.out
  local start=$SECONDS
  timeout 120 "$SIM" --data "$work/host" --seed 5 $1 --battle 0 1 --keys host.keys \
    --record host.vrp >code.out 2>host.err &
  local hostPid=$!
  local second=$2
  sleep 0.1
  ${3:-true}
  if [[ $second == *CODE* ]]; then
    for ((i = 0; i < 200; i++)); do [ -s code.out ] && break; sleep 0.05; done
    second=${second/CODE/$(head -n 1 code.out)}
  else
    sleep 0.2
  fi
  timeout 120 "$SIM" --data "$work/join" --seed 9 $second --keys join.keys --record join.vrp \
    2>join.err
  js=$?
  wait $hostPid
  hs=$?
  took=$((SECONDS - start))
  hl=$(tail -n 1 host.err)
  jl=$(tail -n 1 join.err)
  echo "host ($hs): $hl"
  echo "join ($js): $jl"
  case $hs in 0 | 1 | 2) ;; *) fail "host status $hs: $(cat host.err)" ;; esac
  [ "$hl" = "$jl" ] || fail "the players' summaries differ"
  cmp -s host.vrp join.vrp || fail "the players' replays differ"
}
# watched NAME WHAT: the watcher NAME ended as the players did, with their replay.
watched() {
  wait "$2"
  local ws=$? wl
  wl=$(tail -n 1 "$1.err")
  echo "$1 ($ws): $(grep 'in hand' "$1.err") $wl"
  [ "$ws" = "$hs" ] || fail "[$3] $1's status $ws, the players' $hs: $(cat "$1.err")"
  [ "$wl" = "$hl" ] || fail "[$3] $1's summary differs from the players'"
  cmp -s "$1.vrp" host.vrp || fail "[$3] $1's replay differs from the players'"
}

echo "== through the lobby, by quick match, watched from the start"
watch watch --lobby "$lobby" --watch
watchPid=$!
# (Slowed a little, as every watched battle here: headless, a battle of 3266 frames on the
# loopback is over in a fraction of a second, before a watcher has started up.)
players "--lobby $lobby --quick --net-sim 10,0" "--lobby $lobby --quick --net-sim 10,0"
watched watch $watchPid "quick"
grep -q "frames streamed [0-9]*, to the lobby [1-9]" host.err ||
  fail "the host streamed nothing to the lobby: $(cat host.err)"
"$SIM" --data "$work/watch" --replay watch.vrp 2>replay.err ||
  fail "the watcher's replay did not reproduce: $(cat replay.err)"

echo "== through the lobby's relay, by code, slowed: one watcher from the start, one from mid-battle"
watch watch --lobby "$lobby" --watch 1
watchPid=$!
(
  # The late one comes once the lobby lists the match and the battle has run a while.
  for ((i = 0; i < 200; i++)); do grep -q "event=relay" lobby.err && break; sleep 0.05; done
  sleep 2
  exec timeout 120 "$SIM" --data "$work/late" --lobby "$lobby" --watch --record late.vrp 2>late.err
) &
latePid=$!
players "--lobby $lobby --host-code --net-sim 20,0" "--lobby $lobby --code CODE --relay --net-sim 20,0"
grep -q "met through the lobby: hosting, relayed" host.err || fail "the match was not relayed"
echo "(the slowed battle took ${took} s)"
watched watch $watchPid "code"
watched late $latePid "late"
frames=$(grep -o '[0-9]* frames* in hand at first' late.err | grep -o '^[0-9]*')
[ "${frames:-0}" -ge 60 ] || fail "the late watcher came in at frame ${frames:-none}, not mid-battle"
[ "$(grep -c 'event=watch ' lobby.err)" -ge 3 ] || fail "the lobby did not take three watchers"

echo "== straight at the host: the battle without a watcher, then with one"
port=$((port + 1))
players "--host $port --net-sim 10,0" "--join 127.0.0.1:$port --net-sim 10,0"
alone=$hl aloneTook=$took
port=$((port + 1))
two_watchers() {
  watch watch --watch "127.0.0.1:$port"
  watchPid=$!
  watch late --watch "127.0.0.1:$port"
  latePid=$!
}
players "--host $port --net-sim 10,0" "--join 127.0.0.1:$port --net-sim 10,0" two_watchers
watched watch $watchPid "direct"
watched late $latePid "direct, second"
[ "$hl" = "$alone" ] || fail "the battle went otherwise with watchers: $alone, then $hl"
grep -q "watchers 2 (refused 0, dropped 0" host.err || fail "the host did not take both: $(cat host.err)"
# Loosely: watchers cost the players no more than a few seconds (their battle never waits).
[ "$took" -le $((aloneTook * 3 + 10)) ] || fail "the watched battle took $took s, alone $aloneTook s"

echo "== a host nobody plays at"
port=$((port + 1))
start=$SECONDS
timeout 60 "$SIM" --data "$work/watch" --watch "127.0.0.1:$port" 2>nobody.err
ns=$?
echo "nobody ($ns): $(tail -n 1 nobody.err)"
[ "$ns" = 6 ] || fail "status $ns watching nobody, not a match ended early (6)"
tail -n 1 nobody.err | grep -q "nobody answered at 127.0.0.1:$port" || fail "not told: $(cat nobody.err)"
[ $((SECONDS - start)) -le 10 ] || fail "watching nobody took $((SECONDS - start)) s"

grep -v '^lobby event=[a-z_]*\( [a-z][a-z0-9_]*=[^ ]*\)*$' lobby.err | grep . &&
  fail "log lines not of key=value words"
[ $failures = 0 ] && echo "every watcher saw the players' battle"
exit $((failures > 0))
