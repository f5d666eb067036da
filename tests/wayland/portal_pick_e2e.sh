#!/usr/bin/env bash
# The screen colour pick through the desktop portal as a Wayland desktop runs
# it: Debian's xdg-desktop-portal with its wlroots backend (which lets the
# user choose the pixel with slurp and reads it with grim) under sway, with a
# real pointer. Tintwick runs on one route (xwayland or wayland), the drawing
# host's canvas is the target. Run inside scripts/with-x11 (no window
# manager), scripts/with-wayland with WITH_WAYLAND_ON_X11=1 and
# scripts/with-dbus, with XDG_CURRENT_DESKTOP=sway.
# Usage: portal_pick_e2e.sh xwayland|wayland TINTWICK DRAWHOST SCENE
set -uo pipefail
route=$1 tintwick=$2 drawhost=$3 scene=$4
. "$(dirname "$0")/session.sh"
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait' EXIT

# The pointer and keyboard are the X server's that sway's window is on.
input() { DISPLAY=$WAYLAND_INPUT_DISPLAY xdotool "$@"; }
swatch() { pixel $((tx + 28)) $((ty + 56)); }
# Whether the portal's picker (slurp) is open on this session's compositor;
# other sessions may have their own.
picker_shown() {
  local pid shown=no
  for pid in $(pgrep -u "$(id -u)" -x slurp); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WAYLAND_DISPLAY=$WAYLAND_DISPLAY" && shown=yes
  done
  echo "$shown"
}
# choose X Y: clicks the pixel at X,Y once the portal lets the user choose.
choose() {
  EXPECT_TRIES=300 expect "the portal lets the user choose" yes picker_shown
  input mousemove "$1" "$2"
  sleep 0.2
  input mousemove_relative 1 0 mousemove_relative -- -1 0 click 1
}

# The wlroots backend of the portal needs PipeWire, for its screen casts.
pipewire >/dev/null 2>&1 &
pids+=($!)
[ "$route" = wayland ] && export QT_QPA_PLATFORM=wayland
"$drawhost" --scene "$scene" &
pids+=($!)
"$tintwick" &
pids+=($!)
read -r tx ty _ < <(wait_window Tintwick) || { fail "no Tintwick window"; exit 1; }
read -r hx hy _ < <(wait_window "Pick — Tintwick Drawing Host") || { fail "no drawing host window"; exit 1; }
expect "the host's canvas is shown" "#123456" pixel $((hx + 11 + 70)) $((hy + 11 + 70))
# Clicks an empty spot of Tintwick's window. sway gives an XWayland window
# the focus back after the portal's picker only on a click, and does not
# deliver the click that focuses it.
activate() {
  input mousemove $((tx + 200)) $((ty + 40)) click 1
  sleep 0.3
}
activate
# The portal and its backends start on their first call; on a busy machine
# that takes seconds, which the first pick would spend with its picker not
# yet shown. Each is started here and answers before the picks begin.
for service in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.wlr \
  org.freedesktop.impl.portal.desktop.gtk; do
  for _ in $(seq 30); do
    dbus-send --session --print-reply --reply-timeout=2000 --dest=$service \
      /org/freedesktop/portal/desktop org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1 && break
    sleep 0.5
  done
done

# From the keyboard: Ctrl+P, then a click on the left square.
input key ctrl+p
choose $((hx + 11 + 70)) $((hy + 11 + 70))
expect "Ctrl+P picks the pixel through the portal" "#123456" swatch

# A drag from the swatch hands the pick to the portal as well.
activate
input mousemove $((tx + 28)) $((ty + 56)) sleep 0.2 mousedown 1 sleep 0.2
input mousemove_relative 20 0 sleep 0.2 mousemove_relative 20 0 sleep 0.2 mouseup 1
choose $((hx + 11 + 170)) $((hy + 11 + 70))
expect "a drag from the swatch picks through the portal" "#FA0581" swatch

# Escape in the portal's picker cancels: the colour stays, and the next pick works.
activate
input key ctrl+p
EXPECT_TRIES=300 expect "the portal lets the user choose" yes picker_shown
input key Escape
expect "the portal's picker closes" no picker_shown
sleep 0.3
expect "a cancelled pick keeps the color" "#FA0581" swatch
activate
input key ctrl+p
choose $((hx + 11 + 310)) $((hy + 11 + 70))
expect "the pick after a cancelled one works" "#01FE7F" swatch

# The portal ends while the user is choosing: the pick ends with it, and the
# next one reaches the portal the bus starts anew.
activate
input key ctrl+p
EXPECT_TRIES=300 expect "the portal lets the user choose" yes picker_shown
portal_pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.portal.Desktop |
  sed -n 's/.*uint32 \([0-9]*\).*/\1/p')
[ -n "$portal_pid" ] && kill "$portal_pid"
input key Escape
expect "the portal's picker closes" no picker_shown
activate
input key ctrl+p
choose $((hx + 11 + 70)) $((hy + 11 + 70))
expect "a pick after the portal ended works" "#123456" swatch

finish
