#!/bin/bash
# The manual pages against the programs: each is clean under mandoc's lint, has the sections a
# player looks for, names every option its program's --help prints, and the game's page names
# every key of the README's key tables (the window's keys, training's tools).
# Usage: manual_pages.sh MAN_DIR README NAME=PROGRAM...
set -u
man=$(realpath "$1")
readme=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
command -v mandoc >/dev/null || { echo "mandoc is not installed"; exit 77; }

# A page as a reader sees it, one line per paragraph or so (no wrapping to cut a key in two).
render() { mandoc -T ascii -O width=1000 "$1" | col -b | tr -s ' '; }

for pair in "$@"; do
  name=${pair%%=*}
  program=${pair#*=}
  page="$man/$name.6"
  [ -s "$page" ] || { fail "no page $name.6"; continue; }
  mandoc -T lint -W warning "$page" >"$work/lint" 2>&1 || fail "$name.6: $(cat "$work/lint")"
  render "$page" >"$work/$name.txt"
  for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES "SEE ALSO"; do
    grep -qx "$section" "$work/$name.txt" || fail "$name.6 has no $section section"
  done
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 10 "$program" --help >"$work/help" 2>&1
  options=$(grep -oE -- '--[a-z][a-z0-9-]*' "$work/help" | sort -u)
  [ -n "$options" ] || [ "$name" = vantorel-check ] || fail "$name --help names no option"
  for option in $options; do
    grep -qE -- "$option([^a-z0-9-]|$)" "$work/$name.txt" || fail "$name.6 leaves out $option"
  done
done

# Every key of the README's tables headed "| key |", in the game's page.
grep -qx ENVIRONMENT "$work/vantorel.txt" || fail "vantorel.6 has no ENVIRONMENT section"
awk '/^\| key \|/ { table = 1; next } table && /^\|/ { print } !/^\|/ { table = 0 }' "$readme" |
  awk -F'|' '$2 !~ /^-+$/ { print $2 }' | sed 's/^ *//; s/ *$//; s/, /\n/g' | sort -u >"$work/keys"
[ "$(wc -l <"$work/keys")" -ge 10 ] || fail "the README's key tables: $(cat "$work/keys")"
while read -r key; do
  grep -qF -- "$key" "$work/vantorel.txt" || fail "vantorel.6 leaves out the key $key"
done <"$work/keys"

[ $failures = 0 ] && echo "the manual pages lint clean and name every option and key"
exit $((failures > 0))
