#!/bin/bash
# Players in homes of their own, each behind a router that masquerades and lets in only what
# its home started (network namespaces of this test's own, made by netns-homes.sh):
# - the routers keep their homes closed: a home reaches out, nothing unsolicited reaches it, a
#   cone router keeps a flow's port for every destination and a symmetric one does not;
# - a host whose router runs a UPnP IGD (or a NAT-PMP) daemon opens its port, a joiner in
#   another home joins the public address and port the host printed, the battle ends the same on
#   both sides with byte-identical replays, and the router forwards nothing once it is over;
# - without the daemon the host says the port was not opened and the joiner's join fails within
#   its time limit;
# - with 75 ms (give or take 10) each way on every uplink, the battle through the opened port
#   still ends the same on both sides.
# Skipped (exit 77), saying why, where namespaces cannot be made.
# Usage: online_homes.sh SIM DATA NETNS_HOMES_SCRIPT
set -u
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
SIM=$(realpath "$1")
kit=$(realpath "$2")
probe="python3 $here/udp_probe.py"
source "$here/homes_common.sh"
homes_start "$(realpath "$3")" "vh$(($$ % 100000))" "vd$(($$ % 100000))" miniupnpd python3 ss

# listening TOPOLOGY PLACE PORT: waits (two seconds at most) for a UDP socket on PORT at PLACE.
listening() {
  local _
  for _ in $(seq 40); do
    "$HOMES" exec "$1" "$2" ss -Hlun "sport = :$3" | grep -q . && return 0
    sleep 0.05
  done
  return 1
}

routersKeepHomesClosed() {
  local at="$HOMES exec $name"
  $at net $probe echo 198.51.100.1 9000 10 &
  $at net $probe echo 203.0.113.1 9000 10 &
  listening "$name" net 9000 || fail "the echo servers did not start"
  $at home1 ping -c 1 -W 2 203.0.113.1 >/dev/null || fail "home 1 cannot ping the internet"
  # A cone router keeps the flow's port for each destination; answers from the port asked come
  # in, and one from another port does not.
  local seen
  seen=$($at home1 $probe ask 40000 hi 198.51.100.1:9000 203.0.113.1:9000 | tr '\n' ' ')
  [ "$seen" = "203.0.113.11:40000 203.0.113.11:40000 " ] || fail "home 1 reached out as: $seen"
  seen=$($at home1 $probe ask 40002 other 198.51.100.1:9000)
  [ "$seen" = none ] || fail "an answer from a port home 1 never wrote to came in: $seen"
  # The symmetric router gives each destination a port of its own.
  local first second
  { read -r first; read -r second; } < <($at home3 $probe ask 40000 hi 198.51.100.1:9000 203.0.113.1:9000)
  [[ ${first%:*} == 203.0.113.13 && ${second%:*} == 203.0.113.13 && $first != "$second" ]] ||
    fail "the symmetric router mapped home 3's flows as $first and $second"
  # Nothing unsolicited reaches home 1: not to its router's address, not from another home, not
  # even sent straight to its own address through the router.
  $at home1 $probe listen 40001 3 >heard &
  local listener=$!
  listening "$name" home1 40001 || fail "home 1's listener did not start"
  $at net ip route add 192.168.1.0/24 via 203.0.113.11
  $at net $probe send 203.0.113.11:40001 internet
  $at home2 $probe send 203.0.113.11:40001 neighbour
  $at net $probe send 192.168.1.2:40001 straight
  $at net ping -c 1 -W 1 192.168.1.2 >/dev/null && fail "the internet pinged home 1"
  $at net ip route del 192.168.1.0/24 via 203.0.113.11
  $at home1 $probe send 127.0.0.1:40001 control
  wait $listener
  [ "$(cat heard)" = control ] || fail "home 1 heard: $(tr '\n' ' ' <heard)"
}

# play TOPOLOGY: a host in home 1 opening its router's port, a joiner in home 2 joining the
# address and port the host printed (or the router's address and port 7733 when it printed
# none); statuses in hs and js, last lines in hl and jl, the host's router line in opened and
# what the router forwarded once it was said in during.
play() {
  local topology=$1
  rm -f host.vrp join.vrp host.err join.err
  "$HOMES" exec "$topology" home1 timeout 100 "$SIM" --data data --seed 5 --host 7733 \
    --battle 0 1 --keys host.keys --record host.vrp --port-mapping 2>host.err &
  hostPid=$!
  opened=""
  local _
  for _ in $(seq 80); do
    opened=$(grep -E "opened port|not opened" host.err)
    [ -n "$opened" ] && break
    sleep 0.1
  done
  during=$("$HOMES" mappings "$topology" 1)
  target=$(sed -n 's/^vantorel-sim: opened port \([0-9.]*:[0-9]*\) by .*/\1/p' host.err)
  [ -n "$target" ] || target=$("$HOMES" addr "$topology" router1):7733
  local started=$SECONDS
  "$HOMES" exec "$topology" home2 timeout 100 "$SIM" --data data --join "$target" \
    --keys join.keys --record join.vrp 2>join.err
  js=$?
  joinSeconds=$((SECONDS - started))
}

# openedBattle TOPOLOGY DAEMON METHOD: the router's daemon started as DAEMON (start: UPnP and
# NAT-PMP; natpmp: NAT-PMP alone); the host must say it opened the port by METHOD.
openedBattle() {
  local topology=$1
  "$HOMES" upnp "$topology" 1 "$2" || { fail "the router's daemon did not start"; return; }
  local public
  public=$("$HOMES" addr "$topology" router1)
  play "$topology"
  both_ended $hostPid
  [ "$opened" = "vantorel-sim: opened port $public:7733 by $3" ] ||
    fail "the host said: ${opened:-nothing}"
  [[ $during == *"dnat ip to 192.168.1.2:7733"* ]] ||
    fail "the router did not forward the port to the host: ${during:-nothing}"
  agreed data
  local left
  left=$("$HOMES" mappings "$topology" 1)
  [ -z "$left" ] || fail "the router still forwards after the match: $left"
  "$HOMES" upnp "$topology" 1 stop
}
upnpBattle() { openedBattle "$name" start UPnP; }
natpmpBattle() { openedBattle "$name" natpmp NAT-PMP; }

# No daemon: the port stays shut and the joiner is told nobody answered, in its own time.
closedRouter() {
  play "$name"
  kill $hostPid 2>/dev/null
  wait $hostPid 2>/dev/null
  echo "join ($js): $(tail -n 1 join.err) after ${joinSeconds}s"
  [[ $opened == "vantorel-sim: the router's port was not opened: "* ]] ||
    fail "the host said: ${opened:-nothing}"
  [ "$js" = 6 ] || fail "joiner status $js, not a match ended early (6): $(cat join.err)"
  grep -q "nobody answered at 203.0.113.11:7733" join.err || fail "the joiner said: $(cat join.err)"
  [ "$joinSeconds" -le 10 ] || fail "the join took ${joinSeconds}s to fail"
}

delayedUplinks() {
  if ! "$HOMES" up "$delayed" --delay 75+10 >delayed.log 2>&1; then
    fail "the delayed homes could not be made: $(cat delayed.log)"
    return
  fi
  # Both uplinks between the two homes: 300 ms there and back, give or take the jitter (the
  # second ping's: the first waits for the routers to find each other too).
  local rtt
  rtt=$("$HOMES" exec "$delayed" home2 ping -c 2 -i 0.2 -W 3 203.0.113.11 |
    sed -n 's/.*time=\([0-9]*\).*/\1/p' | tail -n 1)
  [[ -n $rtt && $rtt -ge 250 && $rtt -le 1000 ]] || fail "the round trip between the homes is ${rtt:-lost} ms"
  openedBattle "$delayed" start UPnP
  "$HOMES" down "$delayed"
}

for scenario in routersKeepHomesClosed upnpBattle natpmpBattle closedRouter delayedUplinks; do
  echo "== $scenario"
  began=$SECONDS
  $scenario
  echo "   ($((SECONDS - began))s)"
done

[ $failures = 0 ] && echo "the homes and their routers behaved as they should"
exit $((failures > 0))
