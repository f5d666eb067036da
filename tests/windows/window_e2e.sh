#!/usr/bin/env bash
# Drives the Windows build's window under wine as a person would (xdotool:
# typing, the pointer, the options menu) and reads it back: the controls
# through tintwick-probe, always-on-top and sizes from the X server, colors
# from the screen. The same editing session runs against the Linux build
# when it is given, and both must show the same colors and sizes.
# Usage (on a display with a window manager, WINEPREFIX set):
#   window_e2e.sh BUILD_WINDOWS_DIR [LINUX_TINTWICK]
set -uo pipefail
dir=$(readlink -f "$1")
linux=${2:+$(readlink -f "$2")}
exe=$dir/tintwick.exe
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

. "$(dirname "$0")/../../scripts/lib/desktop.sh"

probe() { wine "$dir/tintwick-probe.exe" "$@" 2>/dev/null | tr -d '\r'; }
# value KEY: one value of the probe's last state.
state=""
refresh() { state=$(probe state); }
value() { sed -n "s/^$1=//p" <<<"$state" | head -n 1; }
# The open menu's width and height, empty when none is open.
menu_size() { value menu_rect | cut -d, -f3-; }
expect() {  # expect KEY VALUE WHAT
  local got
  got=$(value "$1")
  if [ "$got" = "$2" ]; then pass "$3"; else fail "$3: $1 is '$got', expected '$2'"; fi
}
above() { xprop -id "$1" _NET_WM_STATE 2>/dev/null | grep -c _NET_WM_STATE_ABOVE; }
stop_wine() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }
client_size() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(WIDTH|HEIGHT)=')"
  echo "${WIDTH}x${HEIGHT}"
}
# Moves the pointer onto a control the probe names and clicks it.
click_control() {
  local x y
  read -r x y <<<"$(value "$1_at")"
  xdotool mousemove "$x" "$y" click "${2:-1}"
  sleep 0.4
}

# settle BEFORE... -- CMD...: CMD's output once it is none of the BEFORE
# values (bounded), so that a slow machine is waited for, not misread.
settle() {
  local before=() value
  while [ "$1" != "--" ]; do before+=("$1"); shift; done
  shift
  for _ in $(seq 30); do
    value=$("$@")
    local same=0
    for b in "${before[@]}"; do [ "$value" = "$b" ] && same=1; done
    [ $same = 0 ] && break
    sleep 0.1
  done
  echo "$value"
}
# choose WINDOW N: the N-th item of the options menu, given time to open.
choose() {
  click_at "$1" 20 20 3
  sleep 0.4
  for _ in $(seq "$2"); do xdotool key Down; done
  xdotool key Return
  sleep 0.4
}

# The editing session both builds run: what the screen shows after each step.
session() {
  local id=$1 out="" size
  out+="start $(tintwick_swatch "$id") $(client_size "$id") above=$(above "$id")"$'\n'
  click_at "$id" 132 16; xdotool type --delay 30 "0"                      # red box: 0
  out+="red0 $(settle "#FFFFFF" -- tintwick_swatch "$id")"$'\n'
  tintwick_type_hex "$id" "#00FF00"
  out+="hex $(settle "#00FFFF" -- tintwick_swatch "$id")"$'\n'
  tintwick_type_hex "$id" "FF8"                                             # padded on leaving
  out+="pad $(settle "#00FF00" "#FF0800" -- tintwick_swatch "$id")"$'\n'
  choose "$id" 4                                                            # Wide Layout 2
  out+="layout3 $(settle 246x114 -- client_size "$id")"$'\n'
  choose "$id" 3
  out+="layout2 $(settle 670x35 -- client_size "$id")"$'\n'
  choose "$id" 2
  size=$(settle 430x59 -- client_size "$id")
  choose "$id" 1                                                            # Always on Top off
  out+="ontop-off above=$(settle 1 -- above "$id") $size"$'\n'
  choose "$id" 1
  out+="ontop-on above=$(settle 0 -- above "$id")"$'\n'
  printf '%s' "$out"
}

# 1. The window as it starts, then driven step by step.
wine "$exe" &
pid=$!
if ! id=$(wait_window Tintwick); then
  fail "tintwick.exe shows no window under wine"
  exit 1
fi
sleep 0.5
refresh
expect found 1 "the window exists"
expect caption Tintwick "caption is the application title"
expect client 246x114 "layout 1 client area is 3690 x 1710 twips at 96 dpi"
expect topmost 1 "topmost from the start"
[ "$(above "$id")" = 1 ] && pass "X server shows _NET_WM_STATE_ABOVE" || fail "no _NET_WM_STATE_ABOVE at start"
actions=""
for _ in $(seq 30); do
  actions=$(xprop -id "$id" _NET_WM_ALLOWED_ACTIONS 2>/dev/null)
  grep -q MINIMIZE <<<"$actions" && break
  sleep 0.1
done
if grep -q MINIMIZE <<<"$actions" && ! grep -q -e MAXIMIZE -e RESIZE <<<"$actions"; then
  pass "the window can be minimized, not maximized or resized"
else
  fail "allowed actions: $actions"
fi
# The option buttons reach under the boxes; the boxes lie in front, also
# once the window is no longer the active one.
xdotool key super 2>/dev/null; xdotool mousemove 5 1000 click 1; sleep 0.4
[ "$(pixel_at "$id" 123 16)" = "#FFFFFF" ] && pass "the red box is not covered by the RGB option" ||
  fail "red box's left edge shows $(pixel_at "$id" 123 16)"
xdotool windowactivate --sync "$id" 2>/dev/null; sleep 0.4
expect txtC0 255 "red box starts at 255"
expect txtHex FFFFFF "hex box starts at FFFFFF"
expect rgb 1 "RGB mode at start"
expect focus optRGB "first Tab stop has the focus"
expect txtHex_rect 120,32,49,19 "hex box at 1800,480 735 x 285 twips"
expect Label2 "Get Color:" "Get row caption"

click_control txtC1
refresh
expect focus txtC1 "a click moves the focus into the green box"
expect selection 0,3 "the click selects the whole text, as Tab does"
xdotool type --delay 40 "300"; sleep 0.3
refresh
expect txtC1 255 "typing 3, 0, 0 clamps to 255"
xdotool type --delay 40 "x"; sleep 0.3
refresh
expect txtC1 255 "a letter is refused by the clamp"
click_control txtC2
xdotool type --delay 40 "12"; sleep 0.2
xdotool key Up; sleep 0.2
refresh
expect txtC2 13 "Up steps the value"
expect selection 0,2 "after a step the whole text is selected"
xdotool key Down Down; sleep 0.2
refresh
expect txtC2 11 "Down steps back"
expect txtHex FFFF0B "the hex box follows the components"
xdotool type --delay 40 "1234"; sleep 0.2
refresh
expect txtC2 123 "a fourth character is refused"
expect txtHex FFFF7B "the hex box follows"
# A rewrite while typing leaves the caret where the user was typing, not at
# the front of the box. (A click into the box that has the focus would only
# move the caret: each case comes from the green box.)
click_control txtC1
click_control txtC2
xdotool type --delay 40 "5"; xdotool key BackSpace; xdotool type --delay 40 "7"; sleep 0.3
refresh
expect txtC2 7 "5, BackSpace, 7 gives 7: the caret stays behind the 0 the empty box became"
click_control txtC1
click_control txtC2
xdotool type --delay 40 "12a3"; sleep 0.3
refresh
expect txtC2 123 "12a3 gives 123: the caret stays where the refused letter was"
# The dialog keys stop at the checked option of a group only, so Tab goes
# past the unchecked Hex option straight into the hex box.
xdotool key Tab; sleep 0.2
refresh
expect focus txtHex "Tab goes on to the hex box"
expect hexmode 1 "focus in the hex box selects hex mode"
expect selection 0,6 "Tab into the hex box selects its text"
xdotool type --delay 40 "FF#8000"; xdotool key Tab; sleep 0.3
refresh
expect txtHex FF8000 "FF#8000 then Tab gives FF8000: the caret stays where the # was"
expect txtC1 128 "and green follows"
xdotool key shift+Tab; sleep 0.2
xdotool type --delay 40 "#00ff00"; sleep 0.3
refresh
expect txtC1 255 "#00ff00 gives green 255"
expect txtC0 0 "and red 0"
expect txtHex 00ff00 "the # is removed, lowercase kept"
xdotool type --delay 40 "G"; sleep 0.6
refresh
expect message_title Tintwick "invalid hex brings the message box"
expect message_text "Please enter a valid Hexadecimal string.\\r\\nThe following characters are valid: \\r\\n0 1 2 3 4 5 6 7 8 9 A B C D E F" "with the valid characters"
xdotool key Return; sleep 0.4
refresh
expect txtHex 00FF00 "after the message the hex box is rebuilt from the components"
xdotool key ctrl+a; xdotool type --delay 40 "F"; sleep 0.2
refresh
expect txtC0 15 "a lone F is red 15 while typing"
xdotool key shift+Tab; sleep 0.3
refresh
expect txtHex F00000 "leaving the hex box pads it"
expect txtC0 240 "and the padded text is split again"

# The options menu: only the right button opens it.
click_control lblColor 1
refresh
expect menu 0 "a left click on the swatch opens nothing"
click_control lblColor 3
refresh
expect menu 1 "a right click opens the options menu"
options_menu=$(menu_size)
xdotool key Escape; sleep 0.3
# A box has its own edit menu (Undo, Cut, Copy, Paste), a right click's or
# the Menu key's there; Shift+F10 is the options menu from anywhere, and so
# is the Menu key outside the boxes. The two menus are told apart by size.
click_control txtC0 3
refresh
edit_menu=$(menu_size)
[ -n "$edit_menu" ] && [ "$edit_menu" != "$options_menu" ] &&
  pass "a right click into a box opens the box's own menu" ||
  fail "box menu $edit_menu, options menu $options_menu"
xdotool key Escape; sleep 0.3
# keyboard_menu CONTROL KEY EXPECTED WHAT: the menu KEY opens with the focus there.
keyboard_menu() {
  click_control "$1"
  xdotool key "$2"; sleep 0.4
  refresh
  local size
  size=$(menu_size)
  [ "$size" = "$3" ] && pass "$4" || fail "$4: the menu is '$size' (options $options_menu, box $edit_menu)"
  xdotool key Escape; sleep 0.3
}
keyboard_menu txtC0 shift+F10 "$options_menu" "Shift+F10 in a component box opens the options menu"
keyboard_menu txtHex shift+F10 "$options_menu" "Shift+F10 in the hex box opens the options menu"
keyboard_menu txtC0 Menu "$edit_menu" "the Menu key in a component box opens the box's menu"
keyboard_menu txtHex Menu "$edit_menu" "the Menu key in the hex box opens the box's menu"
click_control txtHex
xdotool key Tab; sleep 0.3
refresh
expect focus cmdGetPaint "Tab from the hex box reaches the Get Fill button"
xdotool key Menu; sleep 0.4
refresh
[ "$(menu_size)" = "$options_menu" ] && pass "the Menu key on a button opens the options menu" ||
  fail "the Menu key on a button opens '$(menu_size)'"
xdotool key Escape; sleep 0.3
click_control txtC0  # the focus back where it was

# The screen color pick: a drag from the swatch to a pixel of the window
# manager's title bar takes the color the screen shows there; Escape during
# a drag keeps the color the editor had.
read -r ox oy < <(client_origin "$id")
swatch_x=$((ox + 28)) swatch_y=$((oy + 56)) title_x=$((ox + 60)) title_y=$((oy - 8))
root_pixel() { import -window root -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -n 1; }
pick_drag() {  # ends with the button held
  xdotool mousemove "$swatch_x" "$swatch_y" mousedown 1; sleep 0.2
  xdotool mousemove $((swatch_x + 12)) $((swatch_y - 10)); sleep 0.1
  xdotool mousemove "$title_x" "$title_y"; sleep 0.4
}
before=$(tintwick_swatch "$id")
title=$(root_pixel "$title_x" "$title_y")
pick_drag
[ "$(tintwick_swatch "$id")" = "$title" ] && pass "the swatch follows the pointer during a pick" ||
  fail "during a pick the swatch shows $(tintwick_swatch "$id"), the screen $title"
xdotool key Escape; sleep 0.2
xdotool mouseup 1; sleep 0.4
refresh
expect txtHex F00000 "Escape during a pick keeps the color"
[ "$(tintwick_swatch "$id")" = "$before" ] && pass "and restores the swatch" || fail "swatch after Escape: $(tintwick_swatch "$id")"
pick_drag
xdotool mouseup 1; sleep 0.4
refresh
expect txtHex "${title#\#}" "a release takes the screen's color into the hex box"
expect txtC0 "$((16#${title:1:2}))" "and into the components"
[ "$(tintwick_swatch "$id")" = "$title" ] && pass "the swatch shows the picked color" || fail "swatch after the pick: $(tintwick_swatch "$id")"
# From the keyboard: Ctrl+P where the pointer is (the hex box's white
# background, the window's own), the arrow keys one pixel, Enter takes.
click_control txtC0
xdotool key ctrl+a; xdotool type --delay 40 "7"; sleep 0.3
xdotool mousemove $((ox + 122)) $((oy + 16))
xdotool key ctrl+p; sleep 0.3
xdotool key Left Left Left; sleep 0.3
xdotool key Return; sleep 0.4
refresh
moved=$(root_pixel $((ox + 119)) $((oy + 16)))
expect txtHex "${moved#\#}" "Ctrl+P, three pixels left, Enter takes that pixel's color"

# A paste leaves out one line break at the end of the clipboard's text (LF,
# CR LF or CR), as a line copied from a terminal brings along; a second one
# still reaches the editor and its message, as does a line break inside the
# text, which the box's own paste would cut off there. wine brings the X
# clipboard's text over as the Windows one, LF becoming CR LF.
clip_pid=""
# set_clipboard TEXT (printf escapes): owned by xclip until the next one.
# Waits (bounded) until the Windows side reads the new text.
set_clipboard() {
  local before
  before=$(probe clipboard)
  [ -n "$clip_pid" ] && { kill "$clip_pid" 2>/dev/null; wait "$clip_pid" 2>/dev/null; }
  printf '%b' "$1" | xclip -selection clipboard -quiet >/dev/null 2>&1 &
  clip_pid=$!
  [ "$(settle "$before" -- probe clipboard)" != "$before" ] || fail "wine does not see the X clipboard's '$1'"
}
# paste_case BOX CLIPBOARD HOW BOX_TEXT MESSAGE: pastes over the box's whole
# text; HOW is a key, or "menu" for the box's own menu's Paste.
paste_case() {
  set_clipboard "$2"
  click_control "$1"
  xdotool key ctrl+a
  if [ "$3" = menu ]; then
    click_control "$1" 3
    xdotool key p
  else
    xdotool key "$3"
  fi
  sleep 0.6
  refresh
  local what="'$2' pasted with $3 into $1" message
  message=$(value message_title)
  if [ "$5" = message ]; then
    [ -n "$message" ] && pass "$what brings the invalid-hex message" || fail "$what: no message, $1 is '$(value "$1")'"
  else
    expect "$1" "$4" "$what gives $4"
    [ -z "$message" ] || fail "$what: a message: $(value message_text)"
  fi
  [ -n "$message" ] && { xdotool key Return; sleep 0.4; }
}
refresh
hex_before=$(value txtHex)
paste_case txtHex 'FF8000\n' ctrl+v FF8000 none
[ "$(tintwick_swatch "$id")" = "#FF8000" ] && pass "the swatch follows the paste" ||
  fail "after the paste the swatch shows $(tintwick_swatch "$id")"
xdotool key ctrl+z; sleep 0.4
refresh
expect txtHex "$hex_before" "Ctrl+Z takes the paste back, as it would a typed text"
paste_case txtHex '00FF00\r' shift+Insert 00FF00 none
paste_case txtHex '0000FF\r' menu 0000FF none
paste_case txtC0 '12\r' ctrl+v 12 none
paste_case txtHex 'FF8000 \n' ctrl+v - message
paste_case txtHex '00FF00\n\n' ctrl+v - message
paste_case txtHex 'FF\n8000' shift+Insert - message
kill "$clip_pid" 2>/dev/null; wait "$clip_pid" 2>/dev/null
stop_wine $pid

# 2. The same session, Windows and Linux builds side by side.
wine "$exe" &
pid=$!
id=$(wait_window Tintwick) && sleep 0.5
windows=$(session "$id")
stop_wine $pid
echo "$windows" | sed 's/^/  windows: /'
grep -q '^start #FFFFFF 246x114 above=1$' <<<"$windows" && pass "session starts white, layout 1, topmost" || fail "session start"
grep -q '^red0 #00FFFF$' <<<"$windows" && pass "red 0 shows cyan" || fail "red 0"
grep -q '^pad #FF8000$' <<<"$windows" && pass "F8 left padded shows FF8000" || fail "pad"
grep -q '^layout3 670x35$' <<<"$windows" && pass "Wide Layout 2 is 10050 x 525 twips" || fail "layout 3 size"
grep -q '^layout2 430x59$' <<<"$windows" && pass "Wide Layout 1 is 6450 x 885 twips" || fail "layout 2 size"
grep -q '^ontop-off above=0 246x114$' <<<"$windows" && pass "Always on Top off leaves the band, size kept" || fail "ontop off"
grep -q '^ontop-on above=1$' <<<"$windows" && pass "and on again" || fail "ontop on"
if [ -n "$linux" ]; then
  "$linux" &
  lpid=$!
  if lid=$(wait_window Tintwick); then
    sleep 0.5
    linux_out=$(session "$lid")
    echo "$linux_out" | sed 's/^/  linux:   /'
    [ "$linux_out" = "$windows" ] && pass "the Linux build shows the same" || fail "the builds differ"
  else
    fail "the Linux build shows no window"
  fi
  kill "$lpid" 2>/dev/null; wait "$lpid" 2>/dev/null
fi

# 3. The command line.
wine "$exe" /ontop=0 /layout=3 "/x=100" /y=50 &
pid=$!
id=$(wait_window Tintwick) && sleep 0.5
refresh
expect topmost 0 "/ontop=0 starts outside the topmost band"
[ "$(above "$id")" = 0 ] && pass "and the X server agrees" || fail "_NET_WM_STATE_ABOVE after /ontop=0"
expect client 670x35 "/layout=3"
expect window 100,50 "/x=100 /y=50 place the outer corner"
expect Label2 "Get:" "layout 3 captions"
stop_wine $pid

wine "$exe" /X=5 /foo /y=7 &
pid=$!
sleep 0.5
for _ in $(seq 40); do refresh; [ -n "$(value message_title)" ] && break; sleep 0.2; done
expect message_title "Command Line Options" "an unknown option brings the usage message"
grep -q '^message_text=.*Example: \\r\\ntintwick /x=0 /y=0 /layout=2 /ontop=1$' <<<"$state" &&
  pass "its example names the program" || fail "usage text: $(value message_text)"
expect visible 0 "no window is shown"
xdotool key Return
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { fail "the program goes on after the usage message"; stop_wine $pid; } || pass "the program ends after it"

# 4. The Get and Set buttons against the stand-in COM server.
wine "$dir/tintwick-comhost.exe" /RegServer
hold=$(mktemp)
wine "$dir/tintwick-probe.exe" hold one 60 >"$hold" 2>/dev/null &
holder=$!
for _ in $(seq 50); do grep -q ready "$hold" && break; sleep 0.2; done
wine "$exe" &
pid=$!
id=$(wait_window Tintwick) && sleep 0.5
tintwick_type_hex "$id" "0A141E"
tintwick_press "$id" set-fill
sleep 1
shapes=$(probe describe)
fill=$(cut -d' ' -f1-2 <<<"$shapes")
[ "$fill" = "1 2" ] && pass "Set Fill writes the CMYK shape and converts it back to CMYK" || fail "after Set Fill: $shapes"
tintwick_press "$id" get-outline
sleep 1
refresh
expect txtHex 0000FF "Get Outline reads the shape's blue outline"
expect txtC2 255 "into the component boxes"
refresh
[ -z "$(value message_title)" ] && pass "no failure message" || { fail "message: $(value message_text)"; xdotool key Return; }
stop_wine $pid
kill $holder 2>/dev/null; wait $holder 2>/dev/null
rm -f "$hold"

echo "$failures failed"
[ "$failures" -eq 0 ]
