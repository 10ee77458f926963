#!/usr/bin/env bash
# The real game under a virtual X server, driven by real pointer and key events: it reaches
# every menu panel, plays a practice hole of the play tests' package (aims, holds the button,
# releases until the ball drops, dismisses the banner), leaves with "Exit game" and must end
# with status 0. The game's trace tells what happened. Exit code 77 (skipped) only when no X
# server can be started.
#
#   menu_end_to_end.sh path/to/brindlemoor path/to/make_play_package path/to/data.gpk
set -uo pipefail

usage="usage: menu_end_to_end.sh GAME MAKE_PLAY_PACKAGE GENERATED_PACKAGE"
built_game=${1:?$usage}
make_package=${2:?$usage}
generated=${3:?$usage}
work=$(mktemp -d)
trace="$work/trace.txt"
xvfb_pid=""
game_pid=""

finish() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null && wait "$game_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT

fail() {
  echo "FAIL: $*"
  echo "--- trace"
  cat "$trace" 2>/dev/null
  exit 1
}

for tool in Xvfb xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed, so no X server can be started and driven"
    exit 77
  fi
done

# A private X server on the first free display number; the screen is the game's size. Another
# server starting at the same moment (a parallel test run) can take the same number, so the
# server must still run and answer before the game starts; otherwise it is started again.
start_x_server() {
  : >"$work/display"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$work/display" ] || return 1
  export DISPLAY=":$(head -n1 "$work/display")"
  sleep 0.3
  kill -0 "$xvfb_pid" 2>/dev/null && xdotool getdisplaygeometry >/dev/null 2>&1
}
started=""
for _ in 1 2 3; do
  if start_x_server; then
    started=yes
    break
  fi
  kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
if [ -z "$started" ]; then
  echo "SKIPPED: no X server could be started:"
  cat "$work/xvfb.log"
  exit 77
fi

# The game reads its package from its own folder: a copy of it beside the play package.
"$make_package" "$generated" "$work/game" || fail "the play package could not be written"
cp "$built_game" "$work/game/brindlemoor" || fail "the game could not be copied"
game="$work/game/brindlemoor"

XDG_CONFIG_HOME="$work/config" BRINDLEMOOR_TRACE=1 SDL_AUDIODRIVER=dummy "$game" 2>"$trace" &
game_pid=$!

# Waits until the trace holds the line at least n times (default once).
wait_for() {
  local line=$1 n=${2:-1} tries=${3:-150}
  for _ in $(seq "$tries"); do
    [ "$(grep -cxF "$line" "$trace")" -ge "$n" ] && return 0
    kill -0 "$game_pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

window=""
for _ in $(seq 150); do
  window=$(xdotool search --name '^Brindlemoor$' 2>/dev/null | head -n1)
  [ -n "$window" ] && grep -qxF "panel: 0" "$trace" && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start"
  sleep 0.1
done
[ -n "$window" ] || fail "no game window"
wait_for "panel: 0" || fail "no main menu"

# Does one step (a click at x y in the game's 800 x 600 frame, or "key NAME") and waits for
# the trace line it must cause. Input while the screen still moves is dropped by the game,
# so a step that shows no effect is tried again.
step() {
  local expect=$1
  shift
  local before
  before=$(grep -cxF "$expect" "$trace")
  for _ in 1 2 3 4 5; do
    sleep 0.8
    if [ "$1" = key ]; then
      xdotool mousemove --window "$window" 400 300 key "$2"
    else
      xdotool mousemove --window "$window" "$1" "$2" click 1
    fi
    wait_for "$expect" $((before + 1)) 30 && return 0
  done
  fail "no \"$expect\" after $*"
}

step "panel: 4" 400 398   # Practice hole
step "panel: 1" 400 398   # Course A
step "panel: 2" 400 498   # Holes 10-18
step "panel: 4" 400 498   # Holes 1-9
step "panel: 0" 400 494   # Main menu
step "panel: 4" 400 398   # Practice hole
step "panel: 1" 400 446   # Course B
step "panel: 6" 272 330   # Hole 1
step "panel: 0" key Escape
step "panel: 5" 400 446   # Play course
step "panel: 3" 400 494   # Random course
step "panel: 7" 400 398   # First 9 holes
step "panel: 0" key Escape
step "panel: 8" 400 494   # Credits
step "panel: 0" 400 546   # Main menu

# Practice hole 1 of course A: a corridor whose cup a strong stroke reaches.
step "panel: 4" 400 398   # Practice hole
step "panel: 1" 400 398   # Course A
step "panel: 6" 272 330   # Hole 1
step "state: aiming" 370 513   # Practice hole
# Strokes where the pointer already is, so that the aim stays along the corridor: the button
# is held about 25 frames (power near 210) and released, until the ball drops.
for attempt in 1 2 3 4 5 6; do
  sleep 0.5
  aims=$(grep -cxF "state: aiming" "$trace")
  xdotool mousedown 1
  sleep 0.5
  xdotool mouseup 1
  # The stroke is over when the player aims again or the banner is up.
  for _ in $(seq 150); do
    grep -q '^banner: ' "$trace" && break
    [ "$(grep -cxF "state: aiming" "$trace")" -gt "$aims" ] && break
    sleep 0.1
  done
  grep -q '^banner: ' "$trace" && break
done
wait_for "state: hole result" || fail "the ball did not drop"
grep -q '^banner: ' "$trace" || fail "no result banner"
step "state: menu" 400 200   # a click anywhere dismisses the banner; back to the menu
step "state: quitting" 400 542   # Exit game

for _ in $(seq 100); do
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$game_pid" 2>/dev/null; then
  fail "the game did not end within 10 s of \"Exit game\""
fi
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "exit status $status"

expected="command: 1
command: 8
command: 2
command: 1
command: 21
command: 1
command: 9
command: 1000
command: 21
command: 3
command: 10
command: 11
command: 21
command: 5
command: 21
command: 1
command: 8
command: 1000
command: 7
command: 6"
commands=$(grep '^command: ' "$trace")
[ "$commands" = "$expected" ] || fail "commands differ from the clicks made"
tail -n1 "$trace" | grep -qxF quit || fail "the trace does not end with the quit request"
states=$(grep '^state: ' "$trace" | grep -v '^state: ball moving$\|^state: aiming$' | tr '\n' ',')
[ "$states" = "state: menu,state: starting play,state: hole result,state: leaving play,state: menu,state: quitting," ] ||
  fail "unexpected states: $states"
echo "passed: every panel reached, a practice hole played to its banner, exit status 0"
