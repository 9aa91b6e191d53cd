#!/usr/bin/env bash
# Two network namespaces joined by a wire of our own, for playing and testing online matches
# between two "machines" on one computer: NAME-a (10.77.0.1) and NAME-b (10.77.0.2), each with
# one link into NAME-w, where the wire runs through a vde hub and a wirefilter that delays each
# direction by MS milliseconds (this kernel has no netem). Only these namespaces' addresses are
# ever used. Needs root.
#   netns-wire.sh up NAME MS      makes them (fails if NAME-a exists)
#   netns-wire.sh cut NAME        cuts the wire (both directions drop everything)
#   netns-wire.sh mend NAME       joins it again
#   netns-wire.sh down NAME       removes all of it
#   ip netns exec NAME-a COMMAND  runs a command on machine a
set -euo pipefail
source "$(dirname "$0")/netns-lib.sh"
what=${1:-}
name=${2:-}
[[ -n $what && -n $name && $name =~ ^[a-z0-9-]{1,8}$ ]] ||
  { echo "usage: $0 up|cut|mend|down NAME [MS] (NAME: up to 8 of a-z 0-9 -)" >&2; exit 2; }
w=$name-w
dir=/run/vantorel-wire-$name

case $what in
  up)
    ms=${3:-0}
    [[ $ms =~ ^[0-9]{1,4}$ ]] || { echo "$0: MS must be 0 to 9999" >&2; exit 2; }
    need_tools vde_switch wirefilter ping
    ip netns add "$name-a"
    ip netns add "$name-b"
    ip netns add "$w"
    mkdir -p "$dir"
    for side in a b; do
      ip link add "$side"0 netns "$name-$side" type veth peer name "$side"1 netns "$w"
      ip -n "$name-$side" addr add "10.77.0.$([ $side = a ] && echo 1 || echo 2)/24" dev "$side"0
      ip -n "$name-$side" link set lo up
      ip -n "$name-$side" link set "$side"0 up
    done
    # The wire: a's side is a hub on tap ta, the filter carries it to tap tb with the delay.
    delay_wire "$w" "$dir" ta tb "$ms"
    for side in a b; do
      ip -n "$w" link add "br$side" type bridge
      ip -n "$w" link set "$side"1 master "br$side"
      ip -n "$w" link set "t$side" master "br$side"
      for dev in "$side"1 "t$side" "br$side"; do ip -n "$w" link set "$dev" up; done
    done
    # The wire carries: a few pings at most, each bounded.
    for _ in $(seq 20); do
      ip netns exec "$name-a" ping -c 1 -W 1 10.77.0.2 >/dev/null 2>&1 && exit 0
    done
    echo "$0: the wire between $name-a and $name-b does not carry" >&2
    exit 1
    ;;
  cut)
    ip -n "$w" link set a1 down
    ip -n "$w" link set b1 down
    ;;
  mend)
    ip -n "$w" link set a1 up
    ip -n "$w" link set b1 up
    ;;
  down)
    # Every process of the wire's namespace (the hub, the filter and the sleep feeding it) ends.
    namespaces_down "$name-a" "$name-b" "$w"
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 up|cut|mend|down NAME [MS]" >&2
    exit 2
    ;;
esac
