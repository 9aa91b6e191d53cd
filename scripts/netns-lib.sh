# shellcheck shell=bash
# Sourced by the namespace scripts (netns-wire.sh, netns-homes.sh): what they both do.

# need_tools TOOL...: exits 2, saying which package to install, when a tool is missing.
need_tools() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null ||
      { echo "$0: $t is missing (apt-get install ${NETNS_PACKAGES:-vde-switch vde-wirefilter iputils-ping})" >&2; exit 2; }
  done
}

# delay_wire NS DIR TAP_A TAP_B DELAY: a wire between two taps of namespace NS (both made here),
# each direction delayed by DELAY (wirefilter's -d: MS, or MS+JITTER with U or N after it for
# a uniform or normal spread). TAP_A's side is a vde hub; a wirefilter carries it to TAP_B.
# The hub's and the filter's files and logs go into DIR, named after TAP_A.
delay_wire() {
  local ns=$1 dir=$2 ta=$3 tb=$4 delay=$5
  ip -n "$ns" tuntap add dev "$ta" mode tap
  ip -n "$ns" tuntap add dev "$tb" mode tap
  ip netns exec "$ns" vde_switch --daemon --hub --tap "$ta" --sock "$dir/hub-$ta" \
    --pidfile "$dir/hub-$ta.pid" </dev/null >"$dir/hub-$ta.log" 2>&1
  local _
  for _ in $(seq 50); do [ -e "$dir/hub-$ta/ctl" ] && break; sleep 0.1; done
  # wirefilter reads commands from its standard input: one that never ends keeps it running.
  ip netns exec "$ns" setsid -f sh -c \
    "sleep infinity | exec wirefilter -v $dir/hub-$ta:tap://$tb -d $delay" \
    </dev/null >"$dir/filter-$ta.log" 2>&1
}

# valid_delay DELAY: whether DELAY is one delay_wire takes (MS or MS+JITTER[U|N], to 9999).
valid_delay() {
  [[ $1 =~ ^[0-9]{1,4}(\+[0-9]{1,4}[UN]?)?$ ]]
}

# namespaces_down NS...: ends every process in the namespaces, then removes them.
namespaces_down() {
  local ns
  for ns in "$@"; do ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true; done
  for ns in "$@"; do
    # A process that was slow to end still holds its namespace's files: a moment for it.
    ip netns pids "$ns" 2>/dev/null | grep -q . && sleep 0.2
    ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
    ip netns del "$ns" 2>/dev/null || true
  done
}
