#!/usr/bin/env bash
# Sets up, builds (game and data) and starts the game.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
exec ./build/brindlemoor "$@"
