#!/usr/bin/env bash
# Starts the real program with command-line options and checks what the
# window manager sees. Runs on a display with openbox (scripts/with-x11).
set -uo pipefail
program=$(readlink -f "$1")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

. "$(dirname "$0")/../../scripts/lib/desktop.sh"

net_wm_state() { xprop -id "$1" _NET_WM_STATE 2>/dev/null; }
# The outer (frame) left and top edge: the client's place on the screen less
# the frame extents. The client's place comes from xwininfo's absolute
# position (the X server's own translation to root coordinates); xdotool's
# geometry adds the frame offset a second time for reparented windows.
outer_position() {
  local id=$1 info x y extents left top
  info=$(xwininfo -id "$id" 2>/dev/null) || { echo "no-window"; return; }
  x=$(sed -n 's/^ *Absolute upper-left X: *\(-\{0,1\}[0-9]*\)$/\1/p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *\(-\{0,1\}[0-9]*\)$/\1/p' <<<"$info")
  extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null)
  if [ -z "$x" ] || [ -z "$y" ] || ! grep -q '= ' <<<"$extents"; then
    echo "unknown"
    return
  fi
  read -r left _ top _ < <(sed 's/.*= //; s/,//g' <<<"$extents")
  echo "$((x - left)),$((y - top))"
}
client_size() {
  local id=$1
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "${WIDTH}x${HEIGHT}"
}
stop() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }
# Starts Tintwick with these options and waits for its window: sets pid and
# id, or fails the check.
launch() {
  "$program" "$@" &
  pid=$!
  if id=$(wait_window Tintwick); then
    sleep 0.3
    return 0
  fi
  fail "no window for ${*:-no options}"
  return 1
}

# 1. Position, layout and the topmost state that start-up gives by default.
if launch /x=100 /y=50 /layout=3; then
  [ "$(outer_position "$id")" = "100,50" ] && pass "placed at 100,50" || fail "placed at $(outer_position "$id"), not 100,50"
  [ "$(client_size "$id")" = "670x35" ] && pass "layout 3 size" || fail "client size $(client_size "$id"), not 670x35"
  net_wm_state "$id" | grep -q _NET_WM_STATE_ABOVE && pass "topmost by default" || fail "not topmost: $(net_wm_state "$id")"
fi
stop "$pid"

# 1b. At the screen's corner the whole frame, title bar included, is on screen.
if launch /x=0 /y=0; then
  [ "$(outer_position "$id")" = "0,0" ] && pass "frame at 0,0" || fail "frame at $(outer_position "$id"), not 0,0"
fi
stop "$pid"

# 1c. One edge alone: the other stays where the window manager puts the
# window, which is where it puts it with no option at all.
"$program" &
pid=$!
chosen=unknown
if id=$(wait_window Tintwick); then
  sleep 0.3
  chosen=$(outer_position "$id")
fi
stop "$pid"
for option in /x=100 /y=50; do
  "$program" "$option" &
  pid=$!
  if id=$(wait_window Tintwick); then
    sleep 0.3
    case $option in
      /x=100) expected="100,${chosen#*,}" ;;
      /y=50) expected="${chosen%,*},50" ;;
    esac
    [ "$(outer_position "$id")" = "$expected" ] && pass "$option alone: frame at $expected" ||
      fail "$option alone: frame at $(outer_position "$id"), not $expected (the manager chose $chosen)"
  else
    fail "no window for $option"
  fi
  stop "$pid"
done

# 1d. On a Wayland desktop with an X server beside it, and no platform chosen
#     by the user, the window goes to the X server, where it is topmost.
env -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-bogus XDG_SESSION_TYPE=wayland "$program" &
pid=$!
if id=$(wait_window Tintwick); then
  sleep 0.2
  net_wm_state "$id" | grep -q _NET_WM_STATE_ABOVE && pass "X11 beside Wayland: topmost" || fail "X11 beside Wayland, not topmost: $(net_wm_state "$id")"
else
  fail "no window on X11 beside Wayland"
fi
stop "$pid"

# 2. /ontop=0 takes the window out of the topmost band before it is shown.
if launch /ontop=0; then
  net_wm_state "$id" | grep -q _NET_WM_STATE_ABOVE && fail "/ontop=0 still topmost" || pass "/ontop=0 not topmost"
fi
stop "$pid"

# 3. The options menu as a user reaches it: right click on the swatch, then
#    the keyboard. "Always on Top" flips the topmost band without moving or
#    resizing the window; a layout item changes the size only.
if launch /x=200 /y=150; then
  before="$(outer_position "$id") $(client_size "$id")"
  choose() { tintwick_menu "$id" "$1"; }  # $1: how many times Down, from the top
  choose 1
  net_wm_state "$id" | grep -q _NET_WM_STATE_ABOVE && fail "menu toggle left it topmost" || pass "menu toggle: not topmost"
  [ "$(outer_position "$id") $(client_size "$id")" = "$before" ] && pass "toggle kept place and size" || fail "toggle moved or resized: $(outer_position "$id") $(client_size "$id")"
  choose 1
  net_wm_state "$id" | grep -q _NET_WM_STATE_ABOVE && pass "menu toggle again: topmost" || fail "second toggle not topmost"
  choose 4
  [ "$(client_size "$id")" = "670x35" ] && pass "menu chose Wide Layout 2" || fail "menu layout size $(client_size "$id")"
  [ "$(outer_position "$id")" = "200,150" ] && pass "layout kept the place" || fail "layout moved the window to $(outer_position "$id")"
fi
stop "$pid"

# 4. An unknown option: the usage message, named after the executable as it
#    was started, and no main window at all.
dir=$(mktemp -d)
ln -s "$program" "$dir/colourpick"
"$dir/colourpick" /x=5 /foo /y=7 &
pid=$!
if id=$(wait_window "Command Line Options"); then
  xdotool windowactivate --sync "$id" 2>/dev/null
  xdotool key --window "$id" ctrl+c
  sleep 0.3
  text=$(xclip -o -selection clipboard 2>/dev/null | tr -d '\r')
  expected=$'Command Line Options\n\n/x=[window X coordinate]\n\n/y=[window Y coordinate]\n\n/layout=[1,2,3]\n\n/ontop=[0,1]\n\nExample: \ncolourpick /x=0 /y=0 /layout=2 /ontop=1'
  [ "$text" = "$expected" ] && pass "usage text" || fail "usage text was: $text"
  xdotool search --onlyvisible --name '^Tintwick$' >/dev/null 2>&1 && fail "main window shown with the usage message" || pass "main window not shown"
  xdotool key --window "$id" Return 2>/dev/null  # the window may be gone before the key is released
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "still running after OK"
    stop "$pid"
  else
    wait "$pid"; rc=$?
    [ "$rc" = 0 ] && pass "ends after OK" || fail "exit status $rc"
  fi
else
  fail "no usage message for /foo"
  stop "$pid"
fi
rm -rf "$dir"

# 5. Clicking into a box and typing, with the real pointer and keyboard: the
# click selects the box's text as Tab does, so what is typed replaces it.
if launch /x=40 /y=40; then
  expect_swatch() {
    local shown
    shown=$(tintwick_swatch "$id")
    [ "$shown" = "$1" ] && pass "$2: swatch $1" || fail "$2: swatch $shown, not $1"
  }
  click_at "$id" 176 17  # the green box, holding 255
  xdotool type --delay 30 3
  sleep 0.2
  expect_swatch "#FF03FF" "click green, type 3"
  click_at "$id" 144 41  # the hex box
  for step in "F #0F0000" "F #FF0000" "8 #FF0800"; do
    xdotool type --delay 30 "${step%% *}"
    sleep 0.2
    expect_swatch "${step#* }" "click hex box, type ${step%% *}"
  done
  click_at "$id" 216 17  # the blue box: the hex box is padded on leaving
  expect_swatch "#FF8000" "the hex box padded to FF8000"
fi
stop "$pid"

[ "$failures" = 0 ] && echo "all passed" || echo "$failures failed"
exit $((failures > 0))
