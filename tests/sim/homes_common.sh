# Sourced by the tests that play in home networks behind NATs (scripts/netns-homes.sh).
# homes_start HOMES NAME DELAYED TOOL...: skips (77), saying why, unless run as root with every
# TOOL at hand and the topology NAME (three homes, the third behind a symmetric router) could be
# made; then works in a fresh folder ($work) with online_common.sh sourced, the players' data
# linked (data) and their key scripts written. NAME and DELAYED (a topology the test may make
# later) are taken down and the folder removed however the test ends.
homes_start() {
  HOMES=$1 name=$2 delayed=$3
  shift 3
  work=$(mktemp -d)
  trap homes_cleanup EXIT
  [ "$(id -u)" = 0 ] || { echo "SKIP: network namespaces need root"; exit 77; }
  local tool
  for tool in nft "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
  done
  if ! "$HOMES" up "$name" --homes 3 --symmetric 3 >"$work/homes.log" 2>&1; then
    echo "SKIP: the namespaces could not be made: $(cat "$work/homes.log")"
    exit 77
  fi
  cd "$work" || exit 1
  source "$here/online_common.sh"
  link_data "$kit" data
  key_scripts 9000
}
homes_cleanup() {
  "$HOMES" down "$name" >/dev/null 2>&1
  "$HOMES" down "$delayed" >/dev/null 2>&1
  rm -rf "$work"
}
