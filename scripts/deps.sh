#!/usr/bin/env bash
# Installs what building, playing and testing need on a Debian machine, when missing.
set -euo pipefail
packages=(g++ cmake ninja-build pkg-config libsdl2-dev libsdl2-mixer-dev timgm6mb-soundfont
          libgtest-dev libgmock-dev libbenchmark-dev libenet-dev libsodium-dev libminiupnpc-dev libnatpmp-dev libpng-dev zlib1g-dev espeak-ng
          libavformat-dev libavcodec-dev libswresample-dev libavutil-dev libfluidsynth-dev
          "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
