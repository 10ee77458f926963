#!/usr/bin/env bash
# Installs every Debian package the build, the game, the tests and the scripts use.
# Quiet and quick when everything is present; runs apt-get update only when something is missing.
set -euo pipefail

packages=(
  # building
  g++                   # the C++20 compiler; its sanitizer runtimes serve the sanitizer build
  cmake                 # the build description
  ninja-build           # the generator run.sh and test.sh configure
  pkg-config            # finds the libraries below for CMake
  ccache                # compiler cache: rebuilds in several checkouts reuse each other's objects
  # libraries the game links
  libsdl2-dev           # window, events and the frame clock (platform classes)
  libx11-dev            # the X display under SDL's window, for full screen and the pointer
  libegl-dev            # the rendering context of the 3D sprites
  libgl-dev             # OpenGL calls of the 3D renderer
  libglu1-mesa-dev      # the GLU matrix helpers of the 3D renderer
  libpng-dev            # PNG pictures in the reader and the tests' reference decoder
  zlib1g-dev            # libpng's compression, linked by the PNG reader
  libfreetype-dev       # the font reader's glyph rasteriser
  libmikmod-dev         # music modules and sound effects
  libasound2-dev        # the sound layer's ALSA output
  libpulse-dev          # the sound layer's PulseAudio output (libpulse-simple)
  libcurl4-openssl-dev  # the HTTP client of the score server's requests
  # drivers the game and the tests render with, also without a screen
  libegl-mesa0          # Mesa's EGL, which gives a context without a display
  libgl1-mesa-dri       # Mesa's software and hardware renderers behind that context
  # the data generator
  libcairo2-dev         # draws the game's pictures and lettering into data.gpk
  fonts-comfortaa       # the font face the generator packs as the game's font
  # tests and benchmarks
  libgtest-dev          # GoogleTest, every suite in tests/
  libcli11-dev          # the command lines of brindlemoor-lab (tools/lab, run by test_lab) and brindlemoor-scores
  libbenchmark-dev      # Google Benchmark, the programs in bench/
  libpixman-1-dev       # the reference pixel operations bench_surface times the kernels against
  xvfb                  # a virtual X server for tests/menu_end_to_end.sh and bench_menu
  xauth                 # needed by xvfb-run, the wrapper the README gives for bench_menu
  xdotool               # real pointer and key input for tests/menu_end_to_end.sh
  imagemagick           # screenshots of the virtual screen (import) when checking the game by eye, montage for tools/contact_sheet.sh
  python3               # tools/play_round.py, which plays a round of the real game under Xvfb (standard library only)
  pulseaudio            # a private sound server with a null sink: test_sound_device and bench_sound start one
  pulseaudio-utils      # pactl: whether that server answers, and its stream's buffer and sink latency
  libasound2-plugins    # ALSA's PulseAudio plugin: ALSA's default device goes to that server in the same test and benchmark
  # running the game
  xdg-utils             # xdg-open, the crash report's hand-off to the mail program
  # the score server (server/) and its tests
  libcpp-httplib-dev    # the HTTP server library of brindlemoor-scores
  libsqlite3-dev        # the score server's default store
  libpq-dev             # the PostgreSQL client library of the score server's second store
  postgresql            # initdb and pg_ctl: the score server's tests start a throw-away cluster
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
