#!/usr/bin/env bash
# Tintwick and the drawing host under a real Wayland compositor, on one of
# the two routes a Wayland desktop offers: its X server (xwayland: the
# default when DISPLAY is set, as on GNOME and KDE) or the toolkit's own
# Wayland platform (wayland). Driven from the keyboard as a person would
# (xdotool on XWayland, wtype's virtual keyboard on Wayland), checked on the
# compositor's own screenshots (grim) and window tree (swaymsg). Run inside scripts/with-wayland
# and scripts/with-dbus.
# Usage: wayland_e2e.sh xwayland|wayland TINTWICK DRAWHOST SCENE [SCREENSHOT_DIR]
set -uo pipefail
route=$1 tintwick=$2 drawhost=$3 scene=$4 shots=${5:-}
. "$(dirname "$0")/session.sh"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait' EXIT

# A virtual keyboard that stays for the whole run: while the seat has none, a
# client has no keyboard to receive keys on, and every wtype's own keyboard
# lives only as long as that wtype.
wtype -s 3600000 -k Shift_L &
pids+=($!)

shot() { [ -n "$shots" ] && grim "$shots/$1.png"; }

# The keys, for each route.
key() {
  if [ "$route" = wayland ]; then wtype -k "$1"; else xdotool key "$1"; fi
  sleep 0.05
}
type_text() {
  if [ "$route" = wayland ]; then wtype "$1"; else xdotool type --delay 20 "$1"; fi
  sleep 0.05
}
shift_key() {
  if [ "$route" = wayland ]; then wtype -M shift -k "$1" -m shift; else xdotool key "shift+$1"; fi
  sleep 0.2
}
# layout N: chooses the options menu's N-th layout from the keyboard. The
# Always on Top item is skipped by the arrow keys where it is disabled.
layout() {
  shift_key F10
  for _ in $(seq $(($1 + on_top_enabled))); do key Down; done
  key Return
}
size() { window Tintwick | awk '{print $3 "x" $4}'; }

canvas_margin=11  # the drawing host's canvas inside its window
if [ "$route" = wayland ]; then
  export QT_QPA_PLATFORM=wayland shell=xdg_shell on_top_enabled=0
  options=(/ontop=0 /ontop=1)  # accepted there, and without effect
else
  unset QT_QPA_PLATFORM
  shell=xwayland on_top_enabled=1 options=()
fi

"$drawhost" --scene "$scene" &
host_pid=$!
pids+=($host_pid)
read -r hx hy _ _ host_shell < <(wait_window '.* Tintwick Drawing Host') || { fail "no drawing host window"; exit 1; }
check "$route: the drawing host's route" "$shell" "$host_shell"
"$tintwick" "${options[@]}" &
tintwick_pid=$!
pids+=($tintwick_pid)
read -r tx ty tw th tintwick_shell < <(wait_window Tintwick) || { fail "no Tintwick window"; exit 1; }
check "$route: Tintwick's route" "$shell" "$tintwick_shell"
check "$route: the default layout's size" "246x114" "${tw}x${th}"
sleep 0.2
swatch() { pixel $((tx + 28)) $((ty + 56)); }
red_shape() { pixel $((hx + canvas_margin + 70)) $((hy + canvas_margin + 70)); }

# The focus starts on the RGB option; each component box selects its text
# on entry, so typing replaces it.
key Tab; type_text 0
key Tab; type_text 120
key Tab; type_text 255
expect "$route: the swatch follows the typing" "#0078FF" swatch
shot "$route-typed"
# On to Set Fill: past the hex box, Get Fill and Get Outline.
for _ in 1 2 3 4; do key Tab; done
key space
expect "$route: Set Fill reaches the drawing host" "#0078FF" red_shape
shift_key Tab  # Get Outline
key space
expect "$route: Get Outline reads the shape's outline" "#0000FF" swatch

shift_key F10
shot "$route-menu"
key Escape
for n in 2 3 1; do
  layout "$n"
  case $n in 1) expected=246x114 ;; 2) expected=430x59 ;; 3) expected=670x35 ;; esac
  expect "$route: layout $n's size" "$expected" size
  sleep 0.2  # drawn
  shot "$route-layout$n"
done

finish
