#!/bin/bash
# Two players meet through a lobby on the internet namespace and play a whole battle, each way
# of connecting chosen by what the routers between them let through (network namespaces of this
# test's own, made by netns-homes.sh), and both sides name the same way:
# - homes behind cone routers that let in only their own flows: the host's datagrams to the
#   joiner open its router, and the match is PUNCHED;
# - a joiner behind a symmetric router: no hole can be punched, the lobby relays it (RELAY);
# - a host whose router runs a UPnP daemon, with --port-mapping: OPENED PORT;
# - both players in one home, behind the same router: LOCAL;
# - homes whose uplinks delay 75 ms (give or take 10) each way: still PUNCHED.
# Each battle ends the same on both sides, with byte-identical replays that play back.
# Skipped (exit 77), saying why, where namespaces cannot be made.
# Usage: online_paths.sh SIM LOBBY DATA NETNS_HOMES_SCRIPT
set -u
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
SIM=$(realpath "$1")
LOBBY=$(realpath "$2")
kit=$(realpath "$3")
source "$here/homes_common.sh"
homes_start "$(realpath "$4")" "vp$(($$ % 100000))" "vq$(($$ % 100000))" miniupnpd

# lobby TOPOLOGY: starts a lobby on the topology's internet (lobby.err), at 203.0.113.1:7734.
lobby() {
  rm -f lobby.err
  "$HOMES" exec "$1" net "$LOBBY" --port 7734 2>lobby.err &
  local _
  for _ in $(seq 100); do
    grep -q "event=listening" lobby.err 2>/dev/null && return 0
    sleep 0.05
  done
  fail "the lobby did not start: $(cat lobby.err)"
}

# meet TOPOLOGY HOST_PLACE JOIN_PLACE WAY [HOST_ARGS]: a host at HOST_PLACE takes a code, a
# joiner at JOIN_PLACE joins it; both must say they met the WAY way and end the battle alike.
meet() {
  local topology=$1 hostAt=$2 joinAt=$3 way=$4 extra=${5:-}
  rm -f host.vrp join.vrp host.err join.err code.out
  "$HOMES" exec "$topology" "$hostAt" timeout 100 "$SIM" --data data --seed 5 \
    --lobby 203.0.113.1 --host-code --battle 0 1 --keys host.keys --record host.vrp $extra \
    >code.out 2>host.err &
  local hostPid=$! _
  for _ in $(seq 200); do [ -s code.out ] && break; sleep 0.05; done
  [ -s code.out ] || fail "[$way] the host printed no code: $(cat host.err)"
  if [ -n "$extra" ]; then
    # The joiner comes once the router's port is open (or said not to be).
    for _ in $(seq 80); do grep -qE "opened port|not opened" host.err && break; sleep 0.1; done
  fi
  "$HOMES" exec "$topology" "$joinAt" timeout 100 "$SIM" --data data --seed 9 \
    --lobby 203.0.113.1 --code "$(head -n 1 code.out)" --keys join.keys --record join.vrp \
    2>join.err
  js=$?
  both_ended $hostPid
  echo "   $(grep 'met through' host.err) / $(grep 'met through' join.err)"
  grep -q "met through the lobby: hosting, $way\$" host.err ||
    fail "[$way] the host did not say $way: $(grep -v '^{' host.err)"
  grep -q "met through the lobby: joining, $way\$" join.err ||
    fail "[$way] the joiner did not say $way: $(grep -v '^{' join.err)"
  agreed data
}

punched() { meet "$name" home1 home2 punched; }
relayedPastSymmetric() {
  meet "$name" home1 home3 relayed
  grep -q "event=relay match=" lobby.err || fail "the lobby did not relay: $(cat lobby.err)"
}
openedPort() {
  "$HOMES" upnp "$name" 1 start || { fail "the router's daemon did not start"; return; }
  meet "$name" home1 home2 "opened port" --port-mapping
  grep -q "opened port 203.0.113.11:" host.err || fail "the host did not open its router"
  local left
  left=$("$HOMES" mappings "$name" 1)
  [ -z "$left" ] || fail "the router still forwards after the match: $left"
  "$HOMES" upnp "$name" 1 stop
}
oneHome() { meet "$name" home1 home1 local; }
delayedPunch() {
  if ! "$HOMES" up "$delayed" --delay 75+10 >delayed.log 2>&1; then
    fail "the delayed homes could not be made: $(cat delayed.log)"
    return
  fi
  lobby "$delayed"
  meet "$delayed" home1 home2 punched
  "$HOMES" down "$delayed"
}

lobby "$name"
for scenario in punched relayedPastSymmetric openedPort oneHome delayedPunch; do
  echo "== $scenario"
  began=$SECONDS
  $scenario
  echo "   ($((SECONDS - began))s)"
done

[ $failures = 0 ] && echo "every way of connecting came up as named"
exit $((failures > 0))
