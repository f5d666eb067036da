#!/usr/bin/env bash
# Tintwick and the drawing host as a user runs them: both real programs on a
# real X server with a window manager and a private session bus, driven with
# the mouse and the keyboard, checked by what the screen shows.
# Usage: exchange_e2e.sh TINTWICK DRAWHOST SCENE
set -uo pipefail
tintwick=$1 drawhost=$2 scene=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
pids=()
trap 'kill "${pids[@]}" 2>/dev/null' EXIT

wait_window() {  # a visible window with exactly this name, the first one
  local id=""
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
visible_count() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
origin() {  # the client area's place on the screen
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}
click_at() {  # window, x, y in its client area
  read -r ox oy < <(origin "$1")
  xdotool mousemove $(($ox + $2)) $(($oy + $3)) click 1
  sleep 0.4
}
pixel() {  # window, x, y in its client area: the colour shown there, #RRGGBB
  read -r ox oy < <(origin "$1")
  import -window root -crop "1x1+$(($ox + $2))+$(($oy + $3))" -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | head -n 1
}
start_host() {
  "$drawhost" --scene "$scene" &
  pids+=($!)
  host_pid=$!
  host=$(wait_window "Tintwick Drawing Host") || { fail "no drawing host window"; exit 1; }
  sleep 0.3
}
# One document unit is one canvas pixel; the canvas sits in the window's margin.
canvas_at() { click_at "$host" $((11 + $1)) $((11 + $2)); }
canvas_pixel() { pixel "$host" $((11 + $1)) $((11 + $2)); }
# Tintwick's default layout, in client pixels.
swatch() { pixel "$tintwick_id" 28 56; }
type_hex() {
  click_at "$tintwick_id" 144 41
  xdotool key ctrl+a
  xdotool type --delay 20 "$1"
  xdotool key Tab
  sleep 0.2
}
press() {
  case $1 in
    get-fill) click_at "$tintwick_id" 147 73 ;;
    set-fill) click_at "$tintwick_id" 147 97 ;;
    set-outline) click_at "$tintwick_id" 211 97 ;;
  esac
}

start_host
"$tintwick" /x=0 /y=520 &
pids+=($!)
tintwick_id=$(wait_window Tintwick) || { fail "no Tintwick window"; exit 1; }
sleep 0.3

# Set Fill writes the boxes' colour into the selected shape and nothing else.
canvas_at 70 70
type_hex 0078FF
press set-fill
[ "$(canvas_pixel 70 70)" = "#0078FF" ] && pass "set fill shows in the host" || fail "set fill: host shows $(canvas_pixel 70 70)"
[ "$(canvas_pixel 190 70)" = "#28A050" ] && pass "an unselected shape is untouched" || fail "unselected shape shows $(canvas_pixel 190 70)"
[ "$(swatch)" = "#0078FF" ] && pass "set leaves the editor as it was" || fail "swatch after set: $(swatch)"

# Get Fill reads the selected shape's colour into every view.
canvas_at 190 70
press get-fill
[ "$(swatch)" = "#28A050" ] && pass "get fill shows the shape's colour" || fail "swatch after get: $(swatch)"

# A shape in CMYK keeps its model and shows the new colour.
canvas_at 310 70
type_hex FF8000
press set-fill
shown=$(canvas_pixel 310 70)
case $shown in
  "#FF8000"|"#FF7F00"|"#FF8100") pass "a CMYK shape shows the set colour ($shown)" ;;
  *) fail "CMYK shape shows $shown after a set of FF8000" ;;
esac

# The drawing application goes away: the click reports it and the window comes back.
kill "$host_pid"; wait "$host_pid" 2>/dev/null
press get-fill
sleep 0.5
if [ "$(visible_count Tintwick)" -ge 2 ]; then
  pass "an unreachable host is reported"
  xdotool key Return
  sleep 0.3
else
  fail "no message when the host is gone"
fi
[ "$(visible_count Tintwick)" -eq 1 ] && pass "the message closes" || fail "message left open"

# It is started again: the very next click reaches it.
start_host
canvas_at 190 70
press get-fill
[ "$(swatch)" = "#28A050" ] && pass "the restarted host is reached" || fail "after restart the swatch shows $(swatch)"
[ "$(visible_count Tintwick)" -eq 1 ] && pass "no message after the restart" || fail "a message after the restart"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
