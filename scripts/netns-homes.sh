#!/usr/bin/env bash
# Home networks behind real kernel NATs, on one computer, for playing and testing online matches
# between players who each sit behind their own router. Every name is made from NAME, so runs
# side by side never meet; only these namespaces' addresses are ever used. Needs root.
#
#   NAME-net   the internet: 203.0.113.1 and 198.51.100.1 (where servers stand: a lobby, STUN)
#   NAME-rI    home I's router: 203.0.113.(10+I) on its uplink "wan", 192.168.I.1 on "lan";
#              it masquerades what its home sends out, and lets in from the internet only what
#              belongs to a flow its home started (or a port its UPnP daemon forwards); a
#              stranger's datagram to a port of the router's where nothing listens is dropped
#              unanswered, so that it leaves no flow in the router's table (one would make the
#              router give its home's own datagrams to that stranger another port: no hole
#              could be punched)
#   NAME-hI    home I's player: 192.168.I.2
#
#   netns-homes.sh up NAME [--homes N] [--symmetric I]... [--delay D]
#       makes them (fails if NAME-net exists). --homes: 2 (default) or 3. --symmetric I: router
#       I gives every flow a port of its own (a symmetric NAT: punching through it cannot work).
#       --delay D: every uplink delays each direction by D, wirefilter's -d: MS, or MS+JITTER
#       (uniform; a U or N after it for uniform or normal).
#   netns-homes.sh down NAME               removes all of it, ending every process in it
#   netns-homes.sh exec NAME PLACE CMD...  runs CMD at PLACE: net, homeI or routerI
#   netns-homes.sh addr NAME PLACE         prints PLACE's address (a router's: its public one)
#   netns-homes.sh upnp NAME I [stop]      starts (or stops) a UPnP IGD and NAT-PMP daemon on
#       router I, heard on its LAN side only; NAT-PMP alone with upnp NAME I natpmp
#   netns-homes.sh mappings NAME I         prints the ports router I forwards now, one a line
set -euo pipefail
here=$(dirname "$0")
export NETNS_PACKAGES="nftables vde-switch vde-wirefilter iputils-ping miniupnpd-nftables python3"
source "$here/netns-lib.sh"
usage() {
  sed -n '/^#   netns-homes.sh/,/^set -e/p' "$0" | sed '$d; s/^#//' >&2
  exit 2
}
what=${1:-}
name=${2:-}
[[ -n $what && -n $name && $name =~ ^[a-z0-9-]{1,8}$ ]] ||
  { echo "$0: NAME: up to 8 of a-z 0-9 -" >&2; usage; }
net=$name-net
dir=/run/vantorel-homes-$name
stunPort=3478

# The namespace of a place: net, homeI or routerI.
place_ns() {
  case $1 in
    net) echo "$net" ;;
    home[1-9]) echo "$name-h${1#home}" ;;
    router[1-9]) echo "$name-r${1#router}" ;;
    *) echo "$0: a place is net, homeI or routerI, not \"$1\"" >&2; exit 2 ;;
  esac
}
place_addr() {
  case $1 in
    net) echo 203.0.113.1 ;;
    home[1-9]) echo "192.168.${1#home}.2" ;;
    router[1-9]) echo "203.0.113.$((10 + ${1#router}))" ;;
  esac
}
homes() { cat "$dir/homes"; }

# A router's rules: NAT out of its uplink, home-router filtering in, and the empty chains its
# UPnP daemon fills (a forward and a DNAT for each port it opens).
router_rules() {
  local masquerade="masquerade"
  [ "$2" = symmetric ] && masquerade="masquerade fully-random"
  cat <<EOF
table inet filter {
  chain input {
    type filter hook input priority 0; policy accept;
    iifname "wan" meta l4proto udp ct state new socket transparent 0 accept
    iifname "wan" meta l4proto udp ct state new drop
  }
  chain forward {
    type filter hook forward priority 0; policy drop;
    ct state established,related accept
    ct state invalid drop
    iifname "lan" oifname "wan" accept
    jump miniupnpd
  }
  chain miniupnpd {
  }
  chain prerouting {
    type nat hook prerouting priority -100; policy accept;
    jump prerouting_miniupnpd
  }
  chain postrouting {
    type nat hook postrouting priority 100; policy accept;
    jump postrouting_miniupnpd
    oifname "wan" $masquerade
  }
  chain prerouting_miniupnpd {
  }
  chain postrouting_miniupnpd {
  }
}
EOF
}

case $what in
  up)
    shift 2
    count=2 delay="" symmetric=" "
    while [ $# -gt 0 ]; do
      case $1 in
        --homes) [[ ${2:-} =~ ^[23]$ ]] || { echo "$0: --homes is 2 or 3" >&2; exit 2; }; count=$2; shift 2 ;;
        --symmetric) [[ ${2:-} =~ ^[1-3]$ ]] || { echo "$0: --symmetric I: a home 1 to 3" >&2; exit 2; }
          symmetric+="$2 "; shift 2 ;;
        --delay) valid_delay "${2:-}" || { echo "$0: --delay MS or MS+JITTER[U|N], to 9999" >&2; exit 2; }
          delay=$2; shift 2 ;;
        *) usage ;;
      esac
    done
    need_tools nft ping
    [ -z "$delay" ] || need_tools vde_switch wirefilter
    ip netns add "$net"
    mkdir -p "$dir"
    echo "$count" >"$dir/homes"
    ip -n "$net" link set lo up
    ip -n "$net" link add net0 type bridge
    ip -n "$net" addr add 203.0.113.1/24 dev net0
    ip -n "$net" addr add 198.51.100.1/24 dev net0
    ip -n "$net" link set net0 up
    for i in $(seq "$count"); do
      r=$name-r$i h=$name-h$i
      ip netns add "$r"
      ip netns add "$h"
      ip -n "$r" link set lo up
      ip -n "$h" link set lo up
      ip netns exec "$r" sysctl -qw net.ipv4.ip_forward=1
      ip link add lan netns "$r" type veth peer name eth0 netns "$h"
      ip link add wan netns "$r" type veth peer name "u$i" netns "$net"
      ip -n "$r" addr add "192.168.$i.1/24" dev lan
      ip -n "$r" addr add "$(place_addr "router$i")/24" dev wan
      ip -n "$h" addr add "192.168.$i.2/24" dev eth0
      for dev in lan wan; do ip -n "$r" link set $dev up; done
      ip -n "$h" link set eth0 up
      ip -n "$r" route add default via 203.0.113.1
      ip -n "$h" route add default via "192.168.$i.1"
      kind=cone
      [[ $symmetric == *" $i "* ]] && kind=symmetric
      echo "$kind" >"$dir/kind$i"
      router_rules "$i" "$kind" | ip netns exec "$r" nft -f -
      if [ -n "$delay" ]; then
        # The uplink goes through a delaying wire before it joins the internet's bridge.
        delay_wire "$net" "$dir" "ta$i" "tb$i" "$delay"
        ip -n "$net" link add "b$i" type bridge
        ip -n "$net" link set "u$i" master "b$i"
        ip -n "$net" link set "ta$i" master "b$i"
        ip -n "$net" link set "tb$i" master net0
        for dev in "u$i" "ta$i" "tb$i" "b$i"; do ip -n "$net" link set "$dev" up; done
      else
        ip -n "$net" link set "u$i" master net0
        ip -n "$net" link set "u$i" up
      fi
    done
    # Each home reaches the internet: a few pings at most, each bounded.
    for i in $(seq "$count"); do
      ok=""
      for _ in $(seq 20); do
        ip netns exec "$name-h$i" ping -c 1 -W 1 203.0.113.1 >/dev/null 2>&1 && { ok=1; break; }
      done
      [ -n "$ok" ] || { echo "$0: home $i does not reach the internet" >&2; exit 1; }
    done
    ;;
  down)
    nss=("$net")
    for i in 1 2 3; do nss+=("$name-r$i" "$name-h$i"); done
    namespaces_down "${nss[@]}"
    rm -rf "$dir"
    ;;
  exec)
    [ $# -ge 4 ] || usage
    ns=$(place_ns "$3")
    shift 3
    exec ip netns exec "$ns" "$@"
    ;;
  addr)
    [ $# = 3 ] || usage
    place_ns "$3" >/dev/null
    place_addr "$3"
    ;;
  upnp)
    [[ ${3:-} =~ ^[1-9]$ && -e $dir/kind${3:-x} ]] || { echo "$0: upnp NAME I: no router I" >&2; exit 2; }
    i=$3 mode=${4:-start}
    r=$name-r$i
    if [ -e "$dir/upnp$i.pid" ]; then
      kill "$(cat "$dir/upnp$i.pid")" 2>/dev/null || true
      for _ in $(seq 30); do kill -0 "$(cat "$dir/upnp$i.pid")" 2>/dev/null || break; sleep 0.1; done
      rm -f "$dir/upnp$i.pid"
    fi
    [ "$mode" = stop ] && exit 0
    [[ $mode =~ ^(start|natpmp)$ ]] || usage
    need_tools miniupnpd python3
    # The daemon learns the router's public address from a STUN server on the internet (it
    # takes an address in a documentation range for a private one otherwise).
    if [ ! -e "$dir/stun.pid" ]; then
      ip netns exec "$net" setsid -f sh -c "echo \$\$ >$dir/stun.pid; exec python3 $here/netns-stun.py \
        203.0.113.1 198.51.100.1 $stunPort" </dev/null >"$dir/stun.log" 2>&1
      for _ in $(seq 50); do
        ip netns exec "$net" ss -Hlun "sport = :$stunPort" | grep -q . && break
        sleep 0.1
      done
    fi
    upnp=yes
    [ "$mode" = natpmp ] && upnp=no
    cat >"$dir/upnp$i.conf" <<EOF
ext_ifname=wan
listening_ip=lan
port=0
enable_upnp=$upnp
enable_natpmp=yes
secure_mode=yes
system_uptime=yes
notify_interval=60
clean_ruleset_interval=600
uuid=4d696e69-5550-6e50-0000-00000000000$i
ext_perform_stun=yes
ext_stun_host=203.0.113.1
ext_stun_port=$stunPort
upnp_table_name=filter
upnp_nat_table_name=filter
upnp_forward_chain=miniupnpd
upnp_nat_chain=prerouting_miniupnpd
upnp_nat_postrouting_chain=postrouting_miniupnpd
allow 1024-65535 192.168.$i.0/24 1024-65535
deny 0-65535 0.0.0.0/0 0-65535
EOF
    # Its pid file is its own (the default one would stop a second daemon on this machine).
    ip netns exec "$r" setsid -f sh -c "echo \$\$ >$dir/upnp$i.pid; exec miniupnpd -d -f $dir/upnp$i.conf -P $dir/miniupnpd$i.pid" \
      </dev/null >"$dir/upnp$i.log" 2>&1
    # Ready once it has heard from STUN that port forwarding works (a few seconds at most).
    for _ in $(seq 100); do
      grep -q "Port forwarding is now enabled" "$dir/upnp$i.log" && exit 0
      sleep 0.1
    done
    echo "$0: the UPnP daemon on router $i did not start: $(tail -n 5 "$dir/upnp$i.log")" >&2
    exit 1
    ;;
  mappings)
    [[ ${3:-} =~ ^[1-9]$ && -e $dir/kind${3:-x} ]] || { echo "$0: mappings NAME I: no router I" >&2; exit 2; }
    ip netns exec "$name-r$3" nft list chain inet filter prerouting_miniupnpd | grep dnat || true
    ;;
  *)
    usage
    ;;
esac
