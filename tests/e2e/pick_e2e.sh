#!/usr/bin/env bash
# Picking colours from the screen with a real pointer on a real X server with
# a window manager: the drawing host's canvas is the window of known colours.
# Every pick is checked in the three component boxes, the hex box and the
# swatch's pixels. Usage: pick_e2e.sh TINTWICK DRAWHOST SCENE
set -uo pipefail
program=$1 drawhost=$2 scene=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() {  # description, expected, actual
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: expected '$2', got '$3'"; fi
}
pids=()
trap 'kill "${pids[@]}" 2>/dev/null' EXIT

. "$(dirname "$0")/../../scripts/lib/desktop.sh"

"$drawhost" --no-bus --scene "$scene" &
pids+=($!)
host=$(wait_window ".* Tintwick Drawing Host") || { fail "no drawing host window"; exit 1; }
root_pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
read -r hx hy < <(client_origin "$host")
canvas_x() { echo $((hx + drawhost_canvas_margin + $1)); }
canvas_y() { echo $((hy + drawhost_canvas_margin + $1)); }

# Tintwick's controls, in its client pixels at scale 1.
scale=1
at() { echo $(($1 * scale)) $(($2 * scale)); }
swatch() { pixel_at "$win" $(at 28 56); }
# A box's text, copied out as a user would (the click also selects its mode).
box_text() {
  click_at "$win" $(at "$1" "$2")
  xdotool key ctrl+a ctrl+c
  sleep 0.1
  xclip -o -selection clipboard 2>/dev/null
}
# "R,G,B HEX #SWATCH": every view of the colour.
views() {
  local s r g b h
  s=$(swatch)
  h=$(box_text 144 41)
  r=$(box_text 136 17) g=$(box_text 176 17) b=$(box_text 216 17)
  echo "$r,$g,$b $h $s"
}
# drag_to X Y [finish]: from the swatch to the screen point with the left
# button held, in steps as a hand moves; finish is "up" (default) or "hold".
drag_to() {
  xdotool mousemove "$swatch_x" "$swatch_y" mousedown 1
  sleep 0.1
  xdotool mousemove $((swatch_x + 12)) $((swatch_y - 10))
  sleep 0.05
  xdotool mousemove $(( (swatch_x + $1) / 2 )) $(( (swatch_y + $2) / 2 ))
  sleep 0.05
  xdotool mousemove "$1" "$2"
  sleep 0.3
  [ "${3:-up}" = up ] && { xdotool mouseup 1; sleep 0.3; }
}
start_tintwick() {  # scale factor
  scale=$1
  QT_SCALE_FACTOR=$scale "$program" /x=0 /y=520 &
  pids+=($!)
  tintwick_pid=$!
  win=$(wait_window Tintwick) || { fail "no Tintwick window"; exit 1; }
  sleep 0.5
  read -r tx ty < <(client_origin "$win")
  swatch_x=$((tx + 28 * scale)) swatch_y=$((ty + 56 * scale))
}
# The keyboard: from the last pixel of the left square (as the X server
# shows it), one screen pixel right is the right square; Enter takes.
keyboard_check() {
  local edge
  edge=$(canvas_x 110)
  while [ "$(root_pixel $((edge + 1)) "$(canvas_y 50)")" = "#123456" ] && [ "$edge" -lt "$(canvas_x 130)" ]; do
    edge=$((edge + 1))
  done
  xdotool mousemove "$edge" "$(canvas_y 50)"
  xdotool key ctrl+p; sleep 0.2
  check "the shortcut starts a pick where the pointer is$1" "#123456" "$(swatch)"
  xdotool mousemove "$(canvas_x 310)" "$(canvas_y 70)"; sleep 0.2
  check "the swatch follows the mouse without a button$1" "#01FE7F" "$(swatch)"
  xdotool mousemove "$edge" "$(canvas_y 50)"; sleep 0.2
  xdotool key Right; sleep 0.2
  xdotool key Return; sleep 0.3
  check "an arrow key moves one screen pixel, Enter takes$1" "250,5,129 FA0581 #FA0581" "$(views)"
}

start_tintwick 1

# RGB mode: the live swatch during the drag, then the colour in every view.
drag_to "$(canvas_x 70)" "$(canvas_y 70)" hold
check "the swatch follows the pointer" "#123456" "$(swatch)"
xdotool mouseup 1; sleep 0.3
check "a drag picks the canvas colour (RGB mode)" "18,52,86 123456 #123456" "$(views)"

# Hex mode (the hex box was read last, so it is the mode now).
drag_to "$(canvas_x 310)" "$(canvas_y 70)"
check "a drag picks the canvas colour (hex mode)" "1,254,127 01FE7F #01FE7F" "$(views)"

# A plain click, Escape and a release over the swatch take nothing.
xdotool mousemove "$swatch_x" "$swatch_y" click 1; sleep 0.3
drag_to "$(canvas_x 170)" "$(canvas_y 70)" hold
xdotool key Escape; sleep 0.2
check "Escape restores the swatch at once" "#01FE7F" "$(swatch)"
xdotool mouseup 1; sleep 0.2
drag_to "$(canvas_x 170)" "$(canvas_y 70)" hold
xdotool mousemove "$swatch_x" $((swatch_y + 20)); sleep 0.2
xdotool mouseup 1; sleep 0.3
check "a click, Escape and a release over the swatch take nothing" "1,254,127 01FE7F #01FE7F" "$(views)"

keyboard_check ""

# Whatever the screen shows is picked: here a pixel of the window manager's
# title bar of the drawing host, compared with what the X server shows there.
title_x=$((hx + 150)) title_y=$((hy - 8))
expected=$(root_pixel "$title_x" "$title_y")
drag_to "$title_x" "$title_y"
check "a window manager frame's pixel is picked as shown" "$expected" "$(swatch)"
check "the hex box agrees with the swatch" "${expected#\#}" "$(box_text 144 41)"

# The right button still opens the options menu on release.
xdotool mousemove "$swatch_x" "$swatch_y" click 3; sleep 0.4
if [ "$(xdotool search --onlyvisible --class tintwick 2>/dev/null | wc -l)" -ge 2 ]; then
  pass "the right button opens the options menu"
else
  fail "no options menu after a right click"
fi
xdotool key Escape; sleep 0.2

# A window scaled by the toolkit (two device pixels to its pixel) still
# picks the true screen pixel and moves the pointer by one of them.
kill "$tintwick_pid"; wait "$tintwick_pid" 2>/dev/null
start_tintwick 2
drag_to "$(canvas_x 310)" "$(canvas_y 70)"
check "a drag picks the canvas colour at scale 2" "1,254,127 01FE7F #01FE7F" "$(views)"
keyboard_check " at scale 2"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
