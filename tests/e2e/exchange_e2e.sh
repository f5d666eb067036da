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

. "$(dirname "$0")/../../scripts/lib/desktop.sh"

start_host() {
  "$drawhost" --scene "$scene" &
  pids+=($!)
  host_pid=$!
  host=$(wait_window ".* Tintwick Drawing Host") || { fail "no drawing host window"; exit 1; }
  sleep 0.3
}
canvas_at() { canvas_click "$host" "$@"; }
canvas_pixel_at() { canvas_pixel "$host" "$@"; }
swatch() { tintwick_swatch "$tintwick_id"; }
type_hex() { tintwick_type_hex "$tintwick_id" "$1"; }
press() { tintwick_press "$tintwick_id" "$1"; }

start_host
"$tintwick" /x=0 /y=520 &
pids+=($!)
tintwick_id=$(wait_window Tintwick) || { fail "no Tintwick window"; exit 1; }
sleep 0.3

# Set Fill writes the boxes' colour into the selected shape and nothing else.
canvas_at 70 70
type_hex 0078FF
press set-fill
[ "$(canvas_pixel_at 70 70)" = "#0078FF" ] && pass "set fill shows in the host" || fail "set fill: host shows $(canvas_pixel_at 70 70)"
[ "$(canvas_pixel_at 190 70)" = "#28A050" ] && pass "an unselected shape is untouched" || fail "unselected shape shows $(canvas_pixel_at 190 70)"
[ "$(swatch)" = "#0078FF" ] && pass "set leaves the editor as it was" || fail "swatch after set: $(swatch)"

# Get Fill reads the selected shape's colour into every view.
canvas_at 190 70
press get-fill
[ "$(swatch)" = "#28A050" ] && pass "get fill shows the shape's color" || fail "swatch after get: $(swatch)"

# A shape in CMYK keeps its model and shows the new colour.
canvas_at 310 70
type_hex FF8000
press set-fill
shown=$(canvas_pixel_at 310 70)
case $shown in
  "#FF8000"|"#FF7F00"|"#FF8100") pass "a CMYK shape shows the set color ($shown)" ;;
  *) fail "CMYK shape shows $shown after a set of FF8000" ;;
esac

# The drawing application goes away: the click reports it and the window comes back.
kill "$host_pid"; wait "$host_pid" 2>/dev/null
# Ended and reaped: its number may be another process's by the time this
# script exits.
remaining=()
for p in "${pids[@]}"; do [ "$p" = "$host_pid" ] || remaining+=("$p"); done
pids=("${remaining[@]}")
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
