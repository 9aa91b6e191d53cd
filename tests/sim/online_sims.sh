#!/bin/bash
# Two vantorel-sim processes play online on 127.0.0.1: the battle runs to its end on both with the
# same summary and byte-identical replays, which play back to the same checksums; over a lossy
# simulated network too; between two data folders whose players set up their keys, pads and
# window differently; a host that stops mid-battle ends the joiner's match at once; a joiner
# whose data differs from the host's in one row of the sparks' rows is refused at the handshake,
# both sides naming the file, and the host goes on to play the next joiner; match words that
# differ, or are given on one side only, are refused saying which; and a joiner where nobody
# hosts is told so.
# Usage: online_sims.sh SIM DATA
set -u
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
SIM=$(realpath "$1")
kit=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
# The players' folder: the kit's data linked in, so what the game writes (key files) stays here.
source "$here/online_common.sh"
DATA=$work/data
link_data "$kit" "$DATA"
key_scripts 4000

# Runs a host and a joiner (from the folders hostData and joinData); their statuses in hs and js,
# their last lines in hl and jl.
port=$((20000 + ($$ * 7) % 30000))
hostData=$DATA
joinData=$DATA
play() {
  local hostArgs=$1 joinArgs=$2
  port=$((port + 1))
  rm -f host.vrp join.vrp
  timeout 300 "$SIM" --data "$hostData" --seed 5 --host "$port" --battle 0 1 --keys host.keys \
    --record host.vrp $hostArgs 2>host.err &
  local hostPid=$!
  sleep 0.2
  timeout 300 "$SIM" --data "${JOIN_DATA:-$joinData}" --join "${joinAt:-127.0.0.1}:$port" \
    --keys "${joinKeys:-join.keys}" \
    --record join.vrp $joinArgs 2>join.err
  js=$?
  both_ended $hostPid
}

# A whole battle, each network in turn.
for network in "" "--delay 1 --net-sim 5,10" "--key kappa"; do
  echo "== network: ${network:-direct}"
  play "$network" "$network"
  agreed "$DATA"
done

# Over IPv6: the host listens on both families, the joiner comes to [::1].
if grep -q '^0\{31\}1 ' /proc/net/if_inet6 2>/dev/null; then
  echo "== over IPv6"
  joinAt="[::1]" play "" ""
  agreed "$DATA"
else
  echo "SKIP over IPv6: this machine has no IPv6 loopback"
fi

# The input delay: the host's --delay, else the joiner's, else the one the round trip it measures
# (the simulated network's delay both ways) calls for; both sides play with the host's. The host
# stops after a few frames.
echo "== the input delay"
said() { sed -n 's/^vantorel-sim: input delay \([0-9]*\) frames\?$/\1/p' "$1"; }
for row in "||1" "--net-sim 100,0|--net-sim 100,0|4" "--delay 3 --net-sim 100,0|--net-sim 100,0|3" \
  "|--delay 5|5"; do
  IFS='|' read -r hostArgs joinArgs want <<<"$row"
  play "--max-frames 30 $hostArgs" "$joinArgs"
  [ "$(said host.err)" = "$want" ] || fail "[$row] the host's delay: $(said host.err), not $want"
  [ "$(said join.err)" = "$want" ] || fail "[$row] the joiner's delay: $(said join.err), not $want"
done

# The joiner's player swapped Fist and Foot and set up a pad and the window their own way: the
# battle (the joiner kicks with the key it gave Foot) still agrees to the end, and its
# replay plays in both folders.
echo "== two data folders, the joiner's keys, pad and window its own"
mkdir own
for e in "$DATA"/*; do ln -s "$e" own/; done
rm own/player1.key
echo " 12 2D 1F 20 3 2 4 5 6 7" >own/player1.key
printf '6 5 4 3 2 1\n' >own/pad1.cfg
printf 'scale 3\nsound 40\n' >own/settings.cfg
sed 's/ 2 / 1 /' join.keys >own.keys
joinData=$work/own joinKeys=own.keys play "" ""
case $hs in 0 | 1 | 2) ;; *) fail "host status $hs: $(cat host.err)" ;; esac
[ "$hs" = "$js" ] || fail "statuses differ: $hs and $js"
[ "$hl" = "$jl" ] || fail "summaries differ"
cmp -s host.vrp join.vrp || fail "the two replays differ"
for d in "$DATA" "$work/own"; do
  "$SIM" --data "$d" --replay join.vrp 2>replay.err || fail "the replay did not play in $d: $(cat replay.err)"
done
joinData=$DATA

# The host's pictures are the offline battle's on the same inputs, texts included: with an idle
# joiner the host never runs a frame on a wrong guess, so every frame it shows is final, and its
# replay drawn offline shows the same.
echo "== the online battle's frames are the offline battle's"
: >idle.keys
joinKeys=idle.keys play "--frames online --every 25" ""
case $hs in 0 | 1 | 2) ;; *) fail "host status $hs: $(cat host.err)" ;; esac
"$SIM" --data "$DATA" --replay host.vrp --frames offline --every 25 2>replay.err ||
  fail "the replay did not reproduce: $(cat replay.err)"
shown=$(ls online | wc -l)
[ "$shown" -gt 40 ] || fail "only $shown frames written online"
[ "$shown" = "$(ls offline | wc -l)" ] || fail "$shown frames online, $(ls offline | wc -l) offline"
for f in online/*.bmp; do
  cmp -s "$f" "offline/${f#online/}" || { fail "frame ${f#online/} differs"; break; }
done

# The host stops after 400 frames: it reports being stopped, the joiner that the match ended.
echo "== host stops mid-battle"
play "--max-frames 400" ""
[ "$hs" = 3 ] || fail "host status $hs, not stopped (3)"
[ "$js" = 6 ] || fail "joiner status $js, not a match ended early (6)"
grep -q "opponent" join.err || fail "the joiner was not told the opponent left: $(cat join.err)"

# The joiner's data: the same but for its own sparks' rows, one row changed, and its own keys.
echo "== the joiner's sparks differ"
mkdir other
for entry in "$DATA"/*; do
  case ${entry##*/} in effects | player1.key | player2.key) ;; *) ln -s "$entry" other/ ;; esac
done
cp -r "$kit/effects" other/effects
sed -i '1s/^0 0 1 2 3 1 -1/0 0 1 2 3 2 -1/' other/effects/effects.mov
cmp -s "$kit/effects/effects.mov" other/effects/effects.mov && fail "the sparks' rows did not change"
printf ' 2D 12 20 1F 7 6 5 4 3 2' >other/player1.key
# The refused joiner is told which file differs; the host notes it and goes on waiting, and the
# next joiner, with the same content, plays the battle with it.
port=$((port + 1))
rm -f host.vrp join.vrp
timeout 300 "$SIM" --data "$DATA" --seed 5 --host "$port" --battle 0 1 --keys host.keys \
  --record host.vrp 2>host.err &
hostPid=$!
sleep 0.2
timeout 60 "$SIM" --data "$work/other" --join "127.0.0.1:$port" --keys join.keys 2>other.err
os=$?
timeout 300 "$SIM" --data "$DATA" --join "127.0.0.1:$port" --keys join.keys --record join.vrp \
  2>join.err
js=$?
wait $hostPid
hs=$?
echo "other ($os): $(tail -n 1 other.err)"
echo "host ($hs): $(tail -n 1 host.err)"
[ "$os" = 6 ] || fail "the other joiner's status $os, not a match ended early (6)"
grep -q "effects/effects.mov differs" other.err || fail "the joiner was not told the file: $(cat other.err)"
grep -q "refused 127.0.0.1:[0-9]*: the two games' content differs: effects/effects.mov differs" host.err ||
  fail "the host did not name the file: $(cat host.err)"
case $hs in 0 | 1 | 2) ;; *) fail "the host did not play the next joiner: $hs $(cat host.err)" ;; esac
[ "$hs" = "$js" ] || fail "statuses differ: $hs and $js"
cmp -s host.vrp join.vrp || fail "the two replays differ"

# A word on one side only, and two different words: the joiner is told which, the host notes it.
echo "== match words"
for words in "--key word|" "|--key word" "--key word|--key ward"; do
  port=$((port + 1))
  timeout 60 "$SIM" --data "$DATA" --seed 5 --host "$port" --battle 0 1 ${words%|*} 2>host.err &
  hostPid=$!
  sleep 0.2
  timeout 60 "$SIM" --data "$DATA" --join "127.0.0.1:$port" ${words#*|} 2>join.err
  js=$?
  kill "$hostPid" 2>/dev/null
  wait "$hostPid" 2>/dev/null
  echo "[$words] join ($js): $(tail -n 1 join.err) / host: $(grep refused host.err)"
  [ "$js" = 6 ] || fail "[$words] joiner status $js, not a match ended early (6)"
  case $words in
    "--key word|") want="the host asks for a match word"; note="the joiner gave no match word" ;;
    "|--key word") want="but the host has none"; note="the joiner gave a match word" ;;
    *) want="match words (--key) of the two sides differ"; note=$want ;;
  esac
  tail -n 1 join.err | grep -qF -- "$want" || fail "[$words] the joiner was told: $(cat join.err)"
  grep -qF -- "$note" host.err || fail "[$words] the host noted: $(cat host.err)"
done

# Nobody hosts at the port: the joiner says so within a few seconds.
echo "== nobody hosts"
start=$SECONDS
timeout 60 "$SIM" --data "$DATA" --join "127.0.0.1:$((port + 1))" 2>join.err
js=$?
echo "join ($js): $(tail -n 1 join.err)"
[ "$js" = 6 ] || fail "joiner status $js, not a match ended early (6)"
tail -n 1 join.err | grep -q "nobody answered at 127.0.0.1:$((port + 1))" ||
  fail "the joiner was not told nobody answered: $(cat join.err)"
[ $((SECONDS - start)) -le 10 ] || fail "nobody answered took $((SECONDS - start)) s"

[ $failures = 0 ] && echo "all online runs agree"
exit $((failures > 0))
