#!/bin/bash
# Two vantorel-sim processes meet through a vantorel-lobby process on 127.0.0.1 and play one
# battle as a --host/--join pair does: by quick match, by a match code the host prints, and by
# a code through the lobby's relay; each time both print the same summary and record
# byte-identical replays that play back. A code nobody hosts is refused, saying so, and a game
# whose lobby is gone says that within seconds.
# Usage: online_lobby.sh SIM LOBBY DATA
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
DATA=$work/data
link_data "$kit" "$DATA"
key_scripts 4000

start_lobby "$LOBBY"

# Plays one battle: the first side with FIRST's arguments, the second with SECOND's (a second
# argument of CODE is given the code the first printed). Statuses in fs and ss, last lines in
# fl and sl.
# The sides reach the lobby at firstLobby and secondLobby (both $lobby unless set).
meet() {
  local first=$1 second=$2
  rm -f first.vrp second.vrp code.out
  local waits
  waits=$(grep -c 'event=quick_wait' lobby.err)
  timeout 120 "$SIM" --data "$DATA" --seed 5 --lobby "${firstLobby:-$lobby}" $first --battle 0 1 \
    --keys host.keys --record first.vrp >code.out 2>first.err &
  local firstPid=$!
  if [[ $second == *CODE* ]]; then
    for ((i = 0; i < 200; i++)); do [ -s code.out ] && break; sleep 0.05; done
    second=${second/CODE/$(head -n 1 code.out)}
  else
    # The game that waited longest hosts: the second asks only once the lobby has the first
    # waiting, however slowly the first started.
    for ((i = 0; i < 400; i++)); do
      [ "$(grep -c 'event=quick_wait' lobby.err)" -gt "$waits" ] && break
      sleep 0.05
    done
  fi
  timeout 120 "$SIM" --data "$DATA" --seed 9 --lobby "${secondLobby:-$lobby}" $second --keys join.keys \
    --record second.vrp 2>second.err
  ss=$?
  wait $firstPid
  fs=$?
  fl=$(tail -n 1 first.err)
  sl=$(tail -n 1 second.err)
  echo "first ($fs): $(grep 'met through' first.err) $fl"
  echo "second ($ss): $(grep 'met through' second.err) $sl"
}

# Then over IPv6 when the machine has it: a lobby on every address hears [::1] on the same port;
# two games over IPv6 meet directly, one over IPv6 and one over IPv4 through the relay.
pairs=("--quick|--quick|direct" "--host-code|--code CODE|direct"
       "--host-code|--code CODE --relay|relayed")
if python3 -c 'import socket; socket.socket(socket.AF_INET6, socket.SOCK_DGRAM).bind(("::1", 0))' \
  2>/dev/null; then
  pairs+=("--quick|--quick|direct|6|6" "--host-code|--code CODE|relayed|6|4")
else
  echo "skipping the IPv6 runs: this machine has no IPv6 loopback (::1)"
fi
for pair in "${pairs[@]}"; do
  IFS='|' read -r first second way firstFamily secondFamily <<<"$pair"
  firstLobby= secondLobby=
  if [ -n "$firstFamily" ] && [ -z "${lobby6:-}" ]; then
    # A second lobby, on every address (IPv6 too), replaces the first for these runs.
    kill "$lobbyPid"
    wait "$lobbyPid"
    "$LOBBY" --port 0 2>lobby.err &
    lobbyPid=$!
    for ((i = 0; i < 100; i++)); do
      port6=$(sed -n 's/^lobby event=listening port=\([0-9]*\).* ipv6=on$/\1/p' lobby.err)
      [ -n "$port6" ] && break
      sleep 0.05
    done
    [ -n "$port6" ] || fail "the lobby on every address did not hear IPv6: $(cat lobby.err)"
    lobby6=[::1]:$port6
    lobby=127.0.0.1:$port6
  fi
  [ "$firstFamily" = 6 ] && firstLobby=$lobby6
  [ "$secondFamily" = 6 ] && secondLobby=$lobby6
  [ "$firstFamily" = 4 ] && firstLobby=127.0.0.1:$port6
  [ "$secondFamily" = 4 ] && secondLobby=127.0.0.1:$port6
  echo "== $first / $second ${firstFamily:+(IPv$firstFamily / IPv$secondFamily)}"
  meet "$first" "$second"
  case $fs in 0 | 1 | 2) ;; *) fail "[$pair] first status $fs: $(cat first.err)" ;; esac
  [ "$fs" = "$ss" ] || fail "[$pair] statuses differ: $fs and $ss"
  [ "$fl" = "$sl" ] || fail "[$pair] summaries differ"
  echo "$fl" | grep -q '"frames":[1-9]' || fail "[$pair] no frames in the summary"
  grep -q "met through the lobby: hosting, $way" first.err ||
    fail "[$pair] the first side did not host $way: $(cat first.err)"
  grep -q "met through the lobby: joining, $way" second.err ||
    fail "[$pair] the second side did not join $way: $(cat second.err)"
  grep -qx '[A-HJKMNP-Z]\{6\}' code.out || [[ $first != --host-code ]] ||
    fail "[$pair] the code printed is not six letters: $(cat code.out)"
  cmp -s first.vrp second.vrp || fail "[$pair] the two replays differ"
  "$SIM" --data "$DATA" --replay first.vrp 2>replay.err ||
    fail "[$pair] the replay did not reproduce: $(cat replay.err)"
done
grep -q "event=relay match=" lobby.err || fail "the lobby did not relay: $(cat lobby.err)"

# A code nobody hosts (or that expired): refused at once, saying so.
echo "== a code nobody hosts"
timeout 60 "$SIM" --data "$DATA" --lobby "$lobby" --code ZZZZZZ 2>nobody.err
ns=$?
echo "nobody ($ns): $(tail -n 1 nobody.err)"
[ "$ns" = 6 ] || fail "status $ns for a code nobody hosts, not a match ended early (6)"
tail -n 1 nobody.err | grep -q "no match has that code" || fail "not told: $(cat nobody.err)"

# The log: one event a line, key=value words, and never a code.
grep -v '^lobby event=[a-z_]*\( [a-z][a-z0-9_]*=[^ ]*\)*$' lobby.err | grep . &&
  fail "log lines not of key=value words"
for code in $(cat code.out) ZZZZZZ; do grep -q "$code" lobby.err && fail "the log shows a code"; done

# The lobby gone: a game that looks for it says so within seconds.
echo "== no lobby"
kill "$lobbyPid"
wait "$lobbyPid"
lobbyPid=
start=$SECONDS
timeout 60 "$SIM" --data "$DATA" --lobby "$lobby" --quick 2>gone.err
gs=$?
echo "no lobby ($gs): $(tail -n 1 gone.err)"
[ "$gs" = 6 ] || fail "status $gs with no lobby, not a match ended early (6)"
tail -n 1 gone.err | grep -q "the lobby did not answer" || fail "not told: $(cat gone.err)"
[ $((SECONDS - start)) -le 10 ] || fail "no lobby took $((SECONDS - start)) s"
grep -q "^lobby event=stopping " lobby.err || fail "the lobby did not say it stopped: $(tail -n 2 lobby.err)"

[ $failures = 0 ] && echo "all lobby runs agree"
exit $((failures > 0))
