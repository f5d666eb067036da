# Shell helpers for driving Tintwick and the drawing host on an X display
# with xdotool, as a person would. Sourced by the end-to-end tests and by
# scripts/screenshots; defines functions only.

# Waits (bounded) for a visible window with exactly this name; prints its id.
wait_window() {
  local name=$1 id=""
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}

# How many visible windows have exactly this name.
visible_count() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }

# The client area's place on the screen, "X Y". It comes from xwininfo's
# absolute position (the X server's own translation to root coordinates);
# xdotool's geometry adds the frame offset a second time once the window
# manager has reparented the window.
client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'
}

# click_at WINDOW X Y [BUTTON]: one click (button 1 unless given) at X,Y of
# the window's client area.
click_at() {
  local ox oy
  read -r ox oy < <(client_origin "$1")
  xdotool mousemove $((ox + $2)) $((oy + $3)) click "${4:-1}"
  sleep 0.4
}

# pixel_at WINDOW X Y: the colour shown there, as #RRGGBB.
pixel_at() {
  local ox oy
  read -r ox oy < <(client_origin "$1")
  import -window root -crop "1x1+$((ox + $2))+$((oy + $3))" -depth 8 txt:- |
    grep -o '#[0-9A-F]\{6\}' | head -n 1
}

# The drawing host's canvas sits inside its window's margin; one document
# unit is one canvas pixel. canvas_click WINDOW X Y, canvas_pixel WINDOW X Y.
drawhost_canvas_margin=11
canvas_click() { click_at "$1" $((drawhost_canvas_margin + $2)) $((drawhost_canvas_margin + $3)); }
canvas_pixel() { pixel_at "$1" $((drawhost_canvas_margin + $2)) $((drawhost_canvas_margin + $3)); }

# Tintwick's controls in its default layout, in client pixels.
# tintwick_press WINDOW get-fill|get-outline|set-fill|set-outline
tintwick_press() {
  case $2 in
    get-fill) click_at "$1" 147 73 ;;
    get-outline) click_at "$1" 211 73 ;;
    set-fill) click_at "$1" 147 97 ;;
    set-outline) click_at "$1" 211 97 ;;
    *) echo "tintwick_press: no button $2" >&2; return 2 ;;
  esac
}
tintwick_swatch() { pixel_at "$1" 28 56; }
# tintwick_type_hex WINDOW TEXT: types TEXT over the hex box and leaves it.
# The click selects the box's text, so the typing replaces it.
tintwick_type_hex() {
  click_at "$1" 144 41
  xdotool type --delay 20 "$2"
  xdotool key Tab
  sleep 0.2
}
# tintwick_menu WINDOW N: opens the options menu on the swatch and chooses
# the N-th item (1 Always on Top, 2 Default Layout, 3 and 4 the wide ones).
tintwick_menu() {
  click_at "$1" 20 20 3
  for _ in $(seq "$2"); do xdotool key Down; done
  xdotool key Return
  sleep 0.4
}

# wait_named PATTERN N: waits up to N steps of 0.2 s for a visible window
# whose name matches; prints its id.
wait_named() {
  local id=""
  for _ in $(seq "$2"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  return 1
}

# office_profile DIR: a LibreOffice user profile of its own in DIR, without
# the tip and the welcome shown at a first start.
office_profile() {
  mkdir -p "$1/user"
  cat >"$1/user/registrymodifications.xcu" <<'XCU'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
XCU
}
