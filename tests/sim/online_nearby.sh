#!/bin/bash
# Two players on one local network, each on a machine of its own (a network namespace each,
# joined by a veth pair, made here and removed after): the host waits and answers the local
# network's question; the other side finds it by asking the broadcast address, joins it at the
# address and port the answer gave, and both play one battle to its end with the same summary
# and byte-identical replays. Skips (77), saying why, unless run as root with ip at hand.
# Usage: online_nearby.sh SIM DATA
set -u
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
SIM=$(realpath "$1")
kit=$(realpath "$2")
[ "$(id -u)" = 0 ] || { echo "SKIP: network namespaces need root"; exit 77; }
command -v ip >/dev/null || { echo "SKIP: ip is missing"; exit 77; }
work=$(mktemp -d)
tag=vn$$
a=$tag-a b=$tag-b
cleanup() {
  ip netns pids "$a" 2>/dev/null | xargs -r kill 2>/dev/null
  ip netns pids "$b" 2>/dev/null | xargs -r kill 2>/dev/null
  ip netns del "$a" 2>/dev/null
  ip netns del "$b" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The network: 10.77.0.1 and 10.77.0.2 on one link, each machine's way out on it (the
# broadcast question goes where the default route does).
if ! { ip netns add "$a" && ip netns add "$b" &&
  ip link add "$tag-x" netns "$a" type veth peer name "$tag-y" netns "$b" &&
  ip -n "$a" addr add 10.77.0.1/24 dev "$tag-x" && ip -n "$b" addr add 10.77.0.2/24 dev "$tag-y" &&
  ip -n "$a" link set lo up && ip -n "$b" link set lo up &&
  ip -n "$a" link set "$tag-x" up && ip -n "$b" link set "$tag-y" up &&
  ip -n "$a" route add default dev "$tag-x" && ip -n "$b" route add default dev "$tag-y"; } \
  >"$work/net.log" 2>&1; then
  echo "SKIP: the namespaces could not be made: $(cat "$work/net.log")"
  exit 77
fi
cd "$work" || exit 1
source "$here/online_common.sh"
link_data "$kit" host-data
link_data "$kit" join-data
key_scripts 4000

ip netns exec "$a" timeout 120 "$SIM" --data host-data --seed 5 --host 7733 --answer-nearby \
  --battle 0 1 --keys host.keys --record host.vrp 2>host.err &
hostPid=$!
sleep 0.5
ip netns exec "$b" timeout 120 "$SIM" --data join-data --seed 9 --nearby --keys join.keys \
  --record join.vrp 2>join.err
js=$?
wait $hostPid
hs=$?
echo "host ($hs): $(tail -n 1 host.err)"
echo "joiner ($js): $(grep 'found' join.err) $(tail -n 1 join.err)"
grep -q "found .* on the local network at 10.77.0.1:7733" join.err ||
  fail "the joiner did not find the host at its address: $(cat join.err)"
case $hs in 0 | 1 | 2) ;; *) fail "host status $hs: $(cat host.err)" ;; esac
[ "$hs" = "$js" ] || fail "statuses differ: $hs and $js"
[ "$(tail -n 1 host.err)" = "$(tail -n 1 join.err)" ] || fail "summaries differ"
tail -n 1 host.err | grep -q '"frames":[1-9]' || fail "no frames in the summary"
cmp -s host.vrp join.vrp || fail "the two replays differ"

# Nobody waiting: the search gives up, saying so.
ip netns exec "$b" timeout 60 "$SIM" --data join-data --nearby 2>none.err
ns=$?
echo "nobody ($ns): $(tail -n 1 none.err)"
[ "$ns" = 6 ] || fail "status $ns with nobody on the network, not a match ended early (6)"
grep -q "no game on the local network answered" none.err || fail "not told: $(cat none.err)"

[ $failures = 0 ] && echo "found on the local network and played"
exit $((failures > 0))
