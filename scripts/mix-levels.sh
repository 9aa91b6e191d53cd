#!/usr/bin/env bash
# Records what the game plays in a fight of every pair of kit fighters (SDL's disk audio driver,
# in real time, several fights at once) and measures it with sox: the peak and RMS of each fight
# and of all of them, and how many samples reach full scale (|sample| >= 32767).
#   scripts/mix-levels.sh BUILD DATA OUT [mix|music|effects] [FIGHTS AT ONCE]
# BUILD holds vantorel and vantorel-sim, DATA the kit's data (read through a folder of links in
# OUT, never written), OUT takes the recordings. "music" and "effects" play one of the two alone
# (the other's volume 0). Under X set DISPLAY; without it the windows are SDL's offscreen ones.
# Needs sox and python3.
set -euo pipefail
build=$(realpath "$1")
data=$(realpath "$2")
out=$(realpath -m "$3")
mode=${4:-mix}
jobs=${5:-8}
case "$mode" in
  mix) music=100 sound=100 ;;
  music) music=100 sound=0 ;;
  effects) music=0 sound=100 ;;
  *) echo "mode: mix, music or effects" >&2; exit 2 ;;
esac
mkdir -p "$out"
rm -rf "$out/data"
cp -rs "$data" "$out/data"
rm -f "$out/data/settings.cfg"
printf 'music_volume %s\nsound_volume %s\n' "$music" "$sound" >"$out/data/settings.cfg"
fighters=$(head -n 1 "$data/clist.cfg" | tr -d '\r')
pairs=()
for ((a = 0; a < fighters; ++a)); do
  for ((b = a; b < fighters; ++b)); do
    pairs+=("$a-$b")
    [ -f "$out/$a-$b.vrp" ] && continue
    # The simulator's status is the battle's result.
    (cd "$out/data" && "$build/vantorel-sim" --seed $((a * fighters + b + 1)) --battle "$a" "$b" 0 \
       --record "$out/$a-$b.vrp" >/dev/null 2>&1) || true
    [ -f "$out/$a-$b.vrp" ] || { echo "no replay of $a-$b" >&2; exit 1; }
  done
done
play() {
  local pair=$1
  rm -f "$out/$pair.raw"
  if [ -z "${DISPLAY:-}" ]; then export SDL_VIDEODRIVER=offscreen; fi
  (cd "$out/data" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/$pair.raw" \
     timeout 300 "$build/vantorel" --replay "$out/$pair.vrp" >/dev/null 2>&1)
}
export -f play
export build out
printf '%s\n' "${pairs[@]}" | xargs -P "$jobs" -I{} bash -c 'play {}'
python3 - "$out" "${pairs[@]}" <<'EOF'
import array, math, sys
out, pairs = sys.argv[1], sys.argv[2:]
total = full = 0
for pair in pairs:
    a = array.array('h', open(f"{out}/{pair}.raw", "rb").read())
    n = sum(1 for v in a if v >= 32767 or v <= -32767)
    peak = max(abs(v) for v in a) if a else 0
    print(f"{pair}: {len(a) // 2 / 44100:5.1f} s, peak {20 * math.log10(max(peak, 1) / 32768):6.2f} dBFS, "
          f"{n} samples at full scale")
    total += len(a)
    full += n
print(f"all: {total // 2 / 44100:.0f} s, {full} samples at full scale ({100 * full / max(total, 1):.3f} %)")
EOF
cat "$out"/[0-9]*-[0-9]*.raw | sox -t raw -r 44100 -e signed -b 16 -c 2 - -n stats 2>&1 |
  grep -E 'Pk lev|RMS lev|RMS Pk|Pk count|Length'
