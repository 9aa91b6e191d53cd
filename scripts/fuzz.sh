#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build (cmake -DVANTOREL_FUZZ=ON) over its seeds.
#   scripts/fuzz.sh BUILD KIT_DATA [libFuzzer options...]
# Seeds come from the kit's data in KIT_DATA, the shared corpus next to the repository (when
# present), the hand-written seeds in fuzz/seeds and the inputs of earlier findings in
# fuzz/regressions. New inputs the fuzzer finds collect in BUILD/fuzz-corpus/<target>.
# Examples: scripts/fuzz.sh build/fuzz build/test/tests/kit-data -max_total_time=3
#           scripts/fuzz.sh build/fuzz build/test/tests/kit-data -runs=1000000
# Fails when a target finds a fault; its input is left in BUILD/fuzz-findings.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1"); kit=$(realpath "$2"); shift 2
corpus="$here/../shared/corpus"
[[ -d $corpus ]] || { echo "fuzz.sh: no shared corpus at $corpus: seeding from the kit alone"; corpus=""; }
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# The kit files (find patterns below KIT_DATA) each target starts from.
declare -A kit_files=(
  [roster]="clist.cfg" [identity]="*.id" [sprite_sheet]="chars/*.dat effects/*.dat"
  [animation]="*.ani *.mov" [attack]="*.atk" [vtl]="*.vtl" [forms_list]="*.frm"
  [sound_list]="*.sfx" [key]="" [font]="fonts/*.dat" [text_font]="fonts/*.lst"
  [bmp]="face/*.bmp stages/*.bmp"
  [wav]="*.wav" [replay]="" [packet]="" [move_names]="*.names")
declare -A corpus_dirs=([bmp]="bmp" [wav]="wav")

mkdir -p "$build/fuzz-findings"
failed=0
for target in "$build"/*_fuzz; do
  name=$(basename "$target" _fuzz)
  seeds="$build/fuzz-seeds/$name"
  rm -rf "$seeds"; mkdir -p "$seeds" "$build/fuzz-corpus/$name"
  n=0
  for pattern in ${kit_files[$name]-}; do
    while IFS= read -r -d '' f; do
      cp "$f" "$seeds/kit-$n-$(basename "$f")"; n=$((n + 1))
    done < <(find "$kit" -path "$kit/$pattern" -type f -print0 2>/dev/null | head -z -n 40)
  done
  for extra in "$here/fuzz/seeds/$name" "$here/fuzz/regressions/$name" \
               ${corpus:+${corpus_dirs[$name]:+$corpus/${corpus_dirs[$name]}}}; do
    [[ -d $extra ]] || continue
    while IFS= read -r -d '' f; do
      cp "$f" "$seeds/extra-$n-$(basename "$f")"; n=$((n + 1))
    done < <(find "$extra" -type f ! -name '*.txt' ! -name '*.ppm' -print0)
  done
  echo "== $name: $n seeds"
  if ! "$target" -artifact_prefix="$build/fuzz-findings/$name-" -print_final_stats=1 "$@" \
       "$build/fuzz-corpus/$name" "$seeds" > "$build/fuzz-$name.log" 2>&1; then
    echo "$name: a finding; see $build/fuzz-$name.log"; failed=1
  fi
  grep -E "^stat::number_of_executed_units|^Done [0-9]+ runs" "$build/fuzz-$name.log" | tail -2
done
exit $failed
