#!/usr/bin/env bash
# Tintwick and LibreOffice Draw as a user runs them: LibreOffice visible on a
# real X server with a window manager, the bridge and Tintwick on a private
# session bus, shapes selected with the mouse in Draw, the buttons clicked in
# Tintwick, the results checked by what Draw's window shows.
# The undo steps of the Sets live in LibreOffice (Tintwick's extension): Ctrl+Z
# and Ctrl+Y in Draw still work after the bridge was stopped or killed.
# Usage: libreoffice_e2e.sh TINTWICK BRIDGE EXTENSION DRAWING [SCREENSHOT.png]
set -uo pipefail
tintwick=$1 bridge=$2 extension=$3 drawing=$4 screenshot=${5:-}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
work=$(mktemp -d)
pids=()
office_pids=""
cleanup() {
  kill "${pids[@]}" 2>/dev/null
  # The LibreOffice the bridge started for this run, in this run's own profile.
  # shellcheck disable=SC2086
  [ -n "$office_pids" ] && kill -9 $office_pids 2>/dev/null
  # Its pipe's file, which a killed LibreOffice leaves behind.
  rm -f "/tmp/OSL_PIPE_$(id -u)_tintwick-e2e-$$"
  rm -rf "$work"
}
trap cleanup EXIT

. "$(dirname "$0")/../../scripts/lib/desktop.sh"

# A profile of this run's own.
office_profile "$work/profile"
cp "$drawing" "$work/drawing.fodg"
# The installer may hand the profile to another user, who must reach it.
chmod 711 "$work"
"$(dirname "$0")/../../scripts/install-extension" "$extension" "$work/profile" ||
  { fail "the extension was not installed"; exit 1; }

"$bridge" --pipe "tintwick-e2e-$$" --profile "$work/profile" "$work/drawing.fodg" &
bridge_pid=$!
pids+=("$bridge_pid")
# A second bridge started at once, which would start LibreOffice with a new
# drawing of its own: it is to find the first one's names and end, leaving
# LibreOffice with the one document.
sleep 0.3
"$bridge" --pipe "tintwick-e2e-$$" --profile "$work/profile" 2>"$work/second.err" &
second=$!
pids+=("$second")
draw=$(wait_named "LibreOffice Draw" 600)
[ -n "$draw" ] || { fail "no LibreOffice Draw window"; exit 1; }
office_pids=$(pgrep -f "pipe,name=tintwick-e2e-$$;" || true)
xdotool windowmove "$draw" 0 0 windowsize "$draw" 1280 1024
sleep 3
for _ in $(seq 300); do kill -0 "$second" 2>/dev/null || break; sleep 0.2; done
wait "$second"
second_status=$?
windows=$(xdotool search --onlyvisible --name "LibreOffice Draw" 2>/dev/null | wc -l)
[ "$second_status" -eq 1 ] && [ "$windows" -eq 1 ] &&
  pass "a second bridge started at once ends and LibreOffice has one drawing ($(cat "$work/second.err"))" ||
  fail "second bridge: status $second_status, $windows Draw windows: $(xdotool search --onlyvisible --name "LibreOffice Draw" getwindowname %@ 2>/dev/null | tr '\n' '|')"

"$tintwick" /x=880 /y=120 &
tintwick_pid=$!
pids+=("$tintwick_pid")
tintwick_id=$(wait_window Tintwick) || { fail "no Tintwick window"; exit 1; }
sleep 0.5

# Where a shape of this colour is on the screen: the middle of the longest
# row of pixels showing exactly it, and of the longest column through that
# (the page thumbnails show the same colours, smaller).
find_colour() {
  import -window root -depth 8 ppm:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
parts = data.split(maxsplit=4)
w, h = int(parts[1]), int(parts[2])
px = parts[4]
want = bytes.fromhex(sys.argv[1])
def at(x, y):
    i = 3 * (w * y + x)
    return px[i:i + 3] == want
best = (0, 0, 0)
for y in range(0, h, 3):
    run = 0
    for x in range(w):
        run = run + 1 if at(x, y) else 0
        if run > best[0]:
            best = (run, x - run + 1, y)
if best[0] > 0:
    cx = best[1] + best[0] // 2
    run, top, longest = 0, 0, (0, 0)
    for y in range(h):
        run = run + 1 if at(cx, y) else 0
        if run > longest[0]:
            longest = (run, y - run + 1)
    print(cx, longest[1] + longest[0] // 2)
' "$1"
}
screen_pixel() {
  import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1
}
click_screen() { xdotool mousemove "$1" "$2" click 1; sleep 0.5; }

read -r red_x red_y < <(find_colour C83232)
read -r green_x green_y < <(find_colour 28A050)
read -r gold_x gold_y < <(find_colour E6B422)
if [ -z "${red_x:-}" ] || [ -z "${green_x:-}" ] || [ -z "${gold_x:-}" ]; then
  fail "the drawing's three shapes are not on the screen"
  import -window root "$work/screen.png" && cp "$work/screen.png" /tmp/libreoffice_e2e_failed.png
  exit 1
fi
pass "Draw shows the three shapes"

# Get Fill of one shape selected by a click in Draw.
click_screen "$red_x" "$red_y"
tintwick_press "$tintwick_id" get-fill
[ "$(tintwick_swatch "$tintwick_id")" = "#C83232" ] && pass "get fill reads the clicked shape" ||
  fail "swatch after get fill: $(tintwick_swatch "$tintwick_id")"

# Set Fill over three shapes selected with shift+clicks.
tintwick_type_hex "$tintwick_id" 0078FF
xdotool keydown shift
click_screen "$green_x" "$green_y"
click_screen "$gold_x" "$gold_y"
xdotool keyup shift
tintwick_press "$tintwick_id" set-fill
sleep 1
for shape in "$red_x $red_y" "$green_x $green_y" "$gold_x $gold_y"; do
  # shellcheck disable=SC2086
  shown=$(screen_pixel $shape)
  [ "$shown" = "#0078FF" ] && pass "set fill shows at $shape" || fail "shape at $shape shows $shown after set fill"
done
[ -n "$screenshot" ] && import -window root "$screenshot" && echo "wrote $screenshot"

# One Undo in Draw gives all three their colours back.
xdotool windowactivate --sync "$draw" key ctrl+z
sleep 1
[ "$(screen_pixel "$red_x" "$red_y")" = "#C83232" ] && [ "$(screen_pixel "$green_x" "$green_y")" = "#28A050" ] &&
  [ "$(screen_pixel "$gold_x" "$gold_y")" = "#E6B422" ] && pass "one undo restores the three shapes" ||
  fail "after undo: $(screen_pixel "$red_x" "$red_y") $(screen_pixel "$green_x" "$green_y") $(screen_pixel "$gold_x" "$gold_y")"

# The three shapes as Draw shows them: "#RRGGBB #RRGGBB #RRGGBB".
shown_colours() { echo "$(screen_pixel "$red_x" "$red_y") $(screen_pixel "$green_x" "$green_y") $(screen_pixel "$gold_x" "$gold_y")"; }
# expect_shown COLOURS WHAT: passes WHAT when Draw shows the three COLOURS.
expect_shown() {
  local shown
  shown=$(shown_colours)
  [ "$shown" = "$1" ] && pass "$2" || fail "$2: Draw shows $shown"
}
draw_key() { xdotool windowactivate --sync "$draw" key "$1"; sleep 1; }
original="#C83232 #28A050 #E6B422" blue="#0078FF #0078FF #0078FF"

# Closing Tintwick and stopping the bridge leaves Undo and Redo to Draw.
draw_key ctrl+y
expect_shown "$blue" "redo sets the three shapes again"
kill "$tintwick_pid" "$bridge_pid"
wait "$bridge_pid" 2>/dev/null
draw_key ctrl+z
expect_shown "$original" "undo after the bridge stopped restores the three shapes"
draw_key ctrl+y
expect_shown "$blue" "redo after the bridge stopped sets them again"

# A bridge of its own for the LibreOffice that runs, a Set through it, and
# the bridge killed: Ctrl+Z takes that Set back, the next one the first.
"$bridge" --pipe "tintwick-e2e-$$" &
second_bridge=$!
pids+=("$second_bridge")
"$tintwick" /x=880 /y=120 &
pids+=($!)
tintwick_id=$(wait_window Tintwick) || { fail "no second Tintwick window"; exit 1; }
sleep 0.5
tintwick_type_hex "$tintwick_id" FF8000
tintwick_press "$tintwick_id" set-fill
sleep 1
expect_shown "#FF8000 #FF8000 #FF8000" "the second bridge sets the three shapes"
kill -9 "$second_bridge"
wait "$second_bridge" 2>/dev/null
draw_key ctrl+z
expect_shown "$blue" "undo after the bridge was killed takes its set back"
draw_key ctrl+z
expect_shown "$original" "the next undo takes the first bridge's set back"

# A third bridge for the checks that follow, which need one.
"$bridge" --pipe "tintwick-e2e-$$" &
pids+=($!)
sleep 1

# Text selected while editing a frame's text: Set Fill fills the frame, and
# the boxes keep the color that was set.
xdotool mousemove "$gold_x" "$gold_y" click --repeat 2 --delay 80 1
sleep 0.8
xdotool type --delay 30 "Hello"
xdotool key shift+Home
sleep 0.5
tintwick_type_hex "$tintwick_id" 3C5AA0
tintwick_press "$tintwick_id" set-fill
sleep 1
shown=$(screen_pixel $((gold_x - 90)) "$gold_y")
[ "$shown" = "#3C5AA0" ] && pass "set fill with text selected in a frame fills the frame" ||
  fail "the frame in text edit shows $shown after set fill"
[ "$(tintwick_swatch "$tintwick_id")" = "#3C5AA0" ] && pass "the boxes keep the color set" ||
  fail "swatch after set fill in text edit: $(tintwick_swatch "$tintwick_id")"

# A second Draw window (Ctrl+N), Tintwick clicked, the new window clicked and
# closed with Ctrl+W: the focus goes back to Tintwick, and Get Fill reads the
# drawing whose window was active before.
xdotool windowactivate --sync "$draw" key Escape
sleep 0.5
xdotool key ctrl+n
if ! other=$(wait_named "Untitled.*LibreOffice Draw" 100); then
  fail "Ctrl+N gave no second Draw window"
else
  sleep 2
  tintwick_type_hex "$tintwick_id" 102030
  click_at "$other" 400 300
  sleep 0.5
  xdotool key ctrl+w
  sleep 2
  focused=$(xdotool getwindowfocus 2>/dev/null)
  [ "$focused" = "$tintwick_id" ] || echo "note: the focus went to window $focused, not to Tintwick"
  tintwick_press "$tintwick_id" get-fill
  [ "$(tintwick_swatch "$tintwick_id")" = "#3C5AA0" ] && pass "after Ctrl+W get fill reads the drawing active before" ||
    fail "swatch after Ctrl+W and get fill: $(tintwick_swatch "$tintwick_id")"
fi

[ "$failures" -eq 0 ] && echo "all passed" || echo "$failures failed"
[ "$failures" -eq 0 ]
