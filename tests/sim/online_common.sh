# Sourced by the online tests: what their two vantorel-sim processes play from.
# fail WHAT: says that a check failed, and counts it in failures.
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# link_data KIT DEST: a players' folder of links to the kit's data, so that what the game writes
# (key files, replays) stays in DEST.
link_data() {
  mkdir "$2"
  local e
  for e in "$1"/*; do
    case ${e##*/} in player1.key | player2.key | replays) ;; *) ln -s "$e" "$2"/ ;; esac
  done
}
# key_scripts UNTIL: host.keys (walks in and punches) and join.keys (crouches and kicks on its
# own rhythm), up to frame UNTIL.
key_scripts() {
  local f
  {
    echo "@100 D down"
    echo "@170 D up"
    for ((f = 180; f < $1; f += 24)); do echo "@$f 1 down"; echo "@$((f + 4)) 1 up"; done
  } >host.keys
  {
    for ((f = 200; f < $1; f += 90)); do
      echo "@$f X down"; echo "@$((f + 20)) X up"; echo "@$((f + 40)) 2 down"; echo "@$((f + 44)) 2 up"
    done
  } >join.keys
}
# agreed DATA: the battle ran to its end on both sides alike (statuses in hs and js, last lines
# in hl and jl), host.vrp and join.vrp are the same and the replay plays back on DATA.
agreed() {
  case $hs in 0 | 1 | 2) ;; *) fail "host status $hs: $(cat host.err)" ;; esac
  [ "$hs" = "$js" ] || fail "statuses differ: $hs and $js"
  [ "$hl" = "$jl" ] || fail "summaries differ"
  echo "$hl" | grep -q '"frames":[1-9]' || fail "no frames in the summary"
  cmp -s host.vrp join.vrp || fail "the two replays differ"
  "$SIM" --data "$1" --replay host.vrp 2>replay.err
  [ $? = 0 ] || fail "the replay did not reproduce: $(cat replay.err)"
}
# both_ended HOST_PID: waits for the host; its status in hs, the sides' last lines in hl and jl
# (the joiner's status already in js), and says them.
both_ended() {
  wait "$1"
  hs=$?
  hl=$(tail -n 1 host.err)
  jl=$(tail -n 1 join.err)
  echo "host ($hs): $hl"
  echo "join ($js): $jl"
}
# start_lobby LOBBY: vantorel-lobby on a free port of 127.0.0.1, which its first log line (in
# lobby.err) names; its process in lobbyPid, its address in lobby (exits when it does not start).
start_lobby() {
  "$1" --bind 127.0.0.1 --port 0 2>lobby.err &
  lobbyPid=$!
  local port= i
  for ((i = 0; i < 100; i++)); do
    port=$(sed -n 's/^lobby event=listening port=\([0-9]*\).*/\1/p' lobby.err)
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "FAIL: the lobby did not start: $(cat lobby.err)"; exit 1; }
  lobby=127.0.0.1:$port
}
