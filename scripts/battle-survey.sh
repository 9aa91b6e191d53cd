#!/usr/bin/env bash
# Runs N computer-against-computer battles of random pairs and seeds through vantorel-sim and
# prints each fighter's wins and losses as a Markdown table; then the scripted simple players
# (vantorel-sim --player) on each grid fighter against its first tournament opponent and the final
# one, BEGINNER_SEEDS battles each (default 4; 0 leaves that table out).
#   scripts/battle-survey.sh SIM DATA N [FIRST_SEED]
# SIM is a vantorel-sim binary, DATA a game data folder. Fails when a battle faults, does not end
# by a knock-out within 21,000 frames, runs longer than two minutes (a hang), or writes to the
# error log. Under the sanitizers a leak or any finding fails the battle's status.
set -euo pipefail
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
sim=$(realpath "$1"); data=$(realpath "$2"); count=$3; seed=${4:-1}
limit=21000
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data"/. "$work"/
rm -f "$work/VTLerrorlog.txt"
names=()
while read -r id; do
  id=${id//\\//}
  names+=("$(sed -n 's/^!name[[:space:]]*//p' "$work/$id" | tr -d '\r')")
done < <(tail -n +2 "$work/clist.cfg" | tr -d '\r')
roster=${#names[@]}
declare -a wins losses
for ((i = 0; i < roster; i++)); do wins[i]=0; losses[i]=0; done
failures=0; longest=0; total=0; draws=0
RANDOM=$seed
for ((n = 0; n < count; n++)); do
  a=$((RANDOM % roster)); b=$((RANDOM % roster)); s=$((RANDOM * 32768 + RANDOM))
  set +e
  summary=$(timeout 120 "$sim" --data "$work" --seed "$s" --max-frames "$limit" --battle "$a" "$b" 0 2>&1 >/dev/null)
  status=$?
  set -e
  frames=$(sed -n 's/.*"frames":\([0-9]*\).*/\1/p' <<<"$summary" | tail -1)
  total=$((total + ${frames:-0}))
  ((${frames:-0} > longest)) && longest=$frames
  if [[ $status == 1 ]]; then wins[a]=$((wins[a] + 1)); losses[b]=$((losses[b] + 1))
  elif [[ $status == 2 ]]; then wins[b]=$((wins[b] + 1)); losses[a]=$((losses[a] + 1))
  elif [[ $status == 0 && $summary == *'"life1":0,"life2":0'* ]]; then
    draws=$((draws + 1))  # a double knock-out: both down on the same frame
  else
    echo "battle $n: $a against $b, seed $s: status $status: $summary" >&2
    failures=$((failures + 1))
  fi
  if [[ -s "$work/VTLerrorlog.txt" ]]; then
    echo "battle $n: $a against $b, seed $s wrote to the error log:" >&2
    cat "$work/VTLerrorlog.txt" >&2
    rm -f "$work/VTLerrorlog.txt"
    failures=$((failures + 1))
  fi
done
echo "| character | fights | wins | losses | win rate |"
echo "|---|---|---|---|---|"
for ((i = 0; i < roster; i++)); do
  f=$((wins[i] + losses[i]))
  rate=$(( f > 0 ? (100 * wins[i] + f / 2) / f : 0 ))
  echo "| ${names[i]} ($i) | $f | ${wins[i]} | ${losses[i]} | $rate % |"
done
echo
echo "$count battles, $draws double knock-outs, $failures failed; longest $longest frames, mean $((total / count)) frames."

# A player on grid fighters 0 to 3 meets fighter 4 first, on 4 to 7 fighter 0; the last is 8.
beginnerSeeds=${BEGINNER_SEEDS:-4}
if ((beginnerSeeds > 0 && roster >= 9)); then
  echo
  echo "| scripted player | against the first opponent | against the final opponent |"
  echo "|---|---|---|"
  for player in walk-punch guard-punch jump-kick; do
    first=0; final=0; played=0
    for ((c = 0; c < 8; c++)); do
      opponent=$((c < 4 ? 4 : 0))
      for ((k = 1; k <= beginnerSeeds; k++)); do
        s=$((k * 7919 + c)); played=$((played + 1))
        for against in "$opponent" 8; do
          set +e
          summary=$(timeout 120 "$sim" --data "$work" --seed "$s" --max-frames "$limit" --player "$player" \
                    --battle "$c" "$against" 1 2>&1 >/dev/null)
          status=$?
          set -e
          if [[ $status == 1 ]]; then
            if [[ $against == 8 ]]; then final=$((final + 1)); else first=$((first + 1)); fi
          elif [[ $status != 2 && ! ( $status == 0 && $summary == *'"life1":0,"life2":0'* ) ]]; then
            echo "$player on $c against $against, seed $s: status $status: $summary" >&2
            failures=$((failures + 1))
          fi
        done
      done
    done
    echo "| $player | $first of $played ($(( (100 * first + played / 2) / played )) %) | $final of $played ($(( (100 * final + played / 2) / played )) %) |"
  done
fi
[[ $failures == 0 ]]
