#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need.
# Quiet and quick when everything is present; runs apt-get update only when something is missing.
set -euo pipefail

packages=(
  # build
  g++ cmake ninja-build pkg-config make git
  # platform and libraries
  libsdl2-dev libx11-dev libpng-dev zlib1g-dev libfreetype-dev libmikmod-dev libasound2-dev libcurl4-openssl-dev
  libegl-dev libgl-dev libgl1-mesa-dev libglu1-mesa-dev libegl-mesa0 libgl1-mesa-dri
  libcairo2-dev libpixman-1-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  # running headless: a virtual screen, real pointer and key input, and screenshots
  xvfb xauth imagemagick xdotool
  # the font the game ships
  fonts-comfortaa
  # the crash report's hand-off to the mail program
  xdg-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
