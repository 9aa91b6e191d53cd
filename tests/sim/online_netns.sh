#!/bin/bash
# Two vantorel-sim processes on two "machines" (network namespaces of this test's own, joined by
# a wire with 10 ms each way): a 3-second cut of the wire in mid-battle interrupts the match,
# the battle goes on when the wire is mended and ends with byte-identical replays; a 10-second
# cut ends the match on both sides with "the connection was lost" and equal replays.
# Skipped (exit 77), saying why, where namespaces cannot be made.
# Usage: online_netns.sh SIM DATA NETNS_WIRE_SCRIPT
set -u
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
SIM=$(realpath "$1")
kit=$(realpath "$2")
WIRE=$(realpath "$3")
name="vt$(($$ % 100000))"
work=$(mktemp -d)
cleanup() {
  "$WIRE" down "$name" >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
[ "$(id -u)" = 0 ] || { echo "SKIP: network namespaces need root"; exit 77; }
if ! "$WIRE" up "$name" 10 >"$work/wire.log" 2>&1; then
  echo "SKIP: the namespaces could not be made: $(cat "$work/wire.log")"
  exit 77
fi
cd "$work" || exit 1
source "$here/online_common.sh"
link_data "$kit" data
key_scripts 9000

# A battle with the wire cut for CUT seconds, 1.5 s after the joiner starts; statuses in hs and
# js, last lines in hl and jl.
play() {
  local cut=$1
  rm -f host.vrp join.vrp
  ip netns exec "$name-a" timeout 120 "$SIM" --data data --seed 5 --host 7733 --battle 0 1 \
    --keys host.keys --record host.vrp 2>host.err &
  local hostPid=$!
  sleep 0.3
  ip netns exec "$name-b" timeout 120 "$SIM" --data data --join 10.77.0.1:7733 \
    --keys join.keys --record join.vrp 2>join.err &
  local joinPid=$!
  sleep 1.5
  "$WIRE" cut "$name"
  sleep "$cut"
  "$WIRE" mend "$name"
  wait $joinPid
  js=$?
  both_ended $hostPid
}

# Each cut is played again once when it went wrong: the silences are timed on the wall clock,
# and after a cut that ends the match neither side can know what the other heard last, so the
# two replays' last checkpoint agrees very often, not always. A second failure fails.
threeSecondCut() {
  play 3
  case $hs in 0 | 1 | 2) ;; *) fail "host status $hs: $(cat host.err)" ;; esac
  [ "$hs" = "$js" ] || fail "statuses differ: $hs and $js"
  [ "$hl" = "$jl" ] || fail "summaries differ"
  grep -q "interrupted" host.err || fail "the host never said it was interrupted: $(cat host.err)"
  grep -q "interrupted" join.err || fail "the joiner never said it was interrupted: $(cat join.err)"
  cmp -s host.vrp join.vrp || fail "the two replays differ"
  "$SIM" --data data --replay host.vrp 2>replay.err ||
    fail "the replay did not reproduce: $(cat replay.err)"
}
tenSecondCut() {
  play 10
  [ "$hs" = 6 ] || fail "host status $hs, not a match ended early (6)"
  [ "$js" = 6 ] || fail "joiner status $js, not a match ended early (6)"
  grep -q "the connection was lost" host.err || fail "the host was not told: $(cat host.err)"
  grep -q "the connection was lost" join.err || fail "the joiner was not told: $(cat join.err)"
  if [ -s host.vrp ] || [ -s join.vrp ]; then
    cmp -s host.vrp join.vrp || fail "the two replays differ"
  fi
}
for scenario in threeSecondCut tenSecondCut; do
  echo "== $scenario"
  before=$failures
  $scenario
  if [ $failures != "$before" ]; then
    echo "== $scenario again"
    failures=$before
    $scenario
  fi
done

[ $failures = 0 ] && echo "both cuts went as they should"
exit $((failures > 0))
