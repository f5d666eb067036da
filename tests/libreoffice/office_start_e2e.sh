#!/usr/bin/env bash
# LibreOffice Draw as a user starts it, with Tintwick's extension installed in
# its profile: no --accept flag, its window on a real X server with a window
# manager. The bridge started while the office is still coming up finds it
# and starts no second office; Tools > Tintwick starts Tintwick beside it,
# connected, and a second time brings that Tintwick to the front. Beside an
# office without the extension the bridge says what to do, and starts none.
# Usage: office_start_e2e.sh TINTWICK BRIDGE EXTENSION DRAWING [SCREENSHOT-FOLDER]
set -uo pipefail
tintwick=$1 bridge=$2 extension=$3 drawing=$4 shots=${5:-}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
work=$(mktemp -d)
pipe=tintwick-start-$$
pids=()
tintwick_pid=""
cleanup() {
  kill "${pids[@]}" 2>/dev/null
  # What this run's office, and the programs its menu started, left running.
  pkill -9 -f -- "$work/profile" 2>/dev/null
  pkill -9 -f -- "$work/plain" 2>/dev/null
  pkill -f -- "--pipe $pipe" 2>/dev/null
  [ -n "$tintwick_pid" ] && kill "$tintwick_pid" 2>/dev/null
  rm -f "/tmp/OSL_PIPE_$(id -u)_$pipe" "/tmp/OSL_PIPE_$(id -u)_$pipe-plain"
  rm -rf "$work"
}
trap cleanup EXIT
trap "exit 143" TERM HUP INT

. "$(dirname "$0")/../../scripts/lib/desktop.sh"

application=org.tintwick.Class.C7A000001_8012_4257_B144_A4FA512BA689
owned() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$application" 2>/dev/null | grep -q 'boolean true'
}
# await WHAT N COMMAND...: waits up to N steps of 0.1 s for COMMAND to succeed.
await() {
  local what=$1 steps=$2; shift 2
  for _ in $(seq "$steps"); do "$@" && { pass "$what"; return 0; }; sleep 0.1; done
  fail "$what"
  return 1
}
tintwick_active() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = Tintwick ]; }
offices() { pgrep -c -f -- "soffice.bin.*$work/profile" || true; }
shot() { [ -n "$shots" ] && import -window root "$shots/$1.png" && echo "wrote $shots/$1.png"; }

office_profile "$work/profile"
cp "$drawing" "$work/drawing.fodg"
chmod 711 "$work"
"$(dirname "$0")/../../scripts/install-extension" "$extension" "$work/profile" ||
  { fail "the extension was not installed"; exit 1; }

# As the desktop's menu starts it, in a profile of this run's own; the pipe's
# name of this run's own too, so that no other office on this machine is met.
TINTWICK_OFFICE_PIPE=$pipe /usr/lib/libreoffice/program/soffice \
  "-env:UserInstallation=file://$work/profile" --norestore "$work/drawing.fodg" >/dev/null 2>&1 &
# The bridge while the office is still starting: once the office's own
# single-instance pipe is there (named by the MD5 of its profile's URL in
# UTF-16), before its first window opens Tintwick's pipe.
ipc=/tmp/OSL_PIPE_$(id -u)_SingleOfficeIPC_$(python3 -c '
import hashlib, sys
print("".join("%x" % b for b in hashlib.md5(sys.argv[1].encode("utf-16-le")).digest()))
' "file://$work/profile")
await "the office starts" 300 test -S "$ipc"
[ -e "/tmp/OSL_PIPE_$(id -u)_$pipe" ] && echo "note: the office's pipe was open before the bridge started"
"$bridge" --pipe "$pipe" --profile "$work/profile" 2>"$work/bridge.err" &
bridge_pid=$!
pids+=("$bridge_pid")
await "the bridge takes its names" 900 owned || { cat "$work/bridge.err"; exit 1; }
draw=$(wait_named "LibreOffice Draw" 300) || { fail "no LibreOffice Draw window"; exit 1; }
# Not the whole screen, so that Tintwick has room beside it.
sleep 2
xdotool windowstate --remove MAXIMIZED_VERT --remove MAXIMIZED_HORZ "$draw" 2>/dev/null
xdotool windowmove "$draw" 0 0 windowsize "$draw" 900 700
sleep 1
check "one office runs, with one Draw window" \
  test "$(offices) $(xdotool search --onlyvisible --name "LibreOffice Draw" | wc -l)" = "1 1"
mode=$(stat -c %a "/tmp/OSL_PIPE_$(id -u)_$pipe")
check "the pipe is the user's alone (mode $mode)" test "$mode" = 600

# Tools > Tintwick, from the keyboard as a person does.
xdotool windowactivate --sync "$draw"
sleep 0.5
xdotool key alt+t
sleep 1
shot tools-menu
xdotool key w
tintwick_id=$(wait_window Tintwick) || { fail "no Tintwick window after Tools > Tintwick"; shot no-tintwick; exit 1; }
tintwick_pid=$(xdotool getwindowpid "$tintwick_id")
sleep 1
# Ctrl+A in Draw selects its one shape; Get Fill reads it through the bridge.
xdotool windowactivate --sync "$draw" key ctrl+a
sleep 0.5
tintwick_press "$tintwick_id" get-fill
check "Get Fill in the Tintwick the menu started reads the shape" \
  test "$(tintwick_swatch "$tintwick_id")" = "#1A8C7D"
shot tintwick-beside-draw

# A second time, with Draw in front: the same Tintwick comes to the front.
xdotool windowactivate --sync "$draw"
sleep 0.5
xdotool key alt+t
sleep 1
shot second-menu
xdotool key w
await "the second Tools > Tintwick brings Tintwick to the front" 50 tintwick_active
sleep 1
check "still one Tintwick, the same" \
  test "$(visible_count Tintwick) $(xdotool search --onlyvisible --name '^Tintwick$' getwindowpid)" = "1 $tintwick_pid"

# With the bridge gone, the menu starts one again for the Tintwick that runs.
kill -9 "$bridge_pid"
wait "$bridge_pid" 2>/dev/null
await "the killed bridge's names are free" 50 eval '! owned'
xdotool windowactivate --sync "$draw"
sleep 0.5
xdotool key alt+t
sleep 1
xdotool key w
await "Tools > Tintwick starts a bridge again" 300 owned
xdotool windowactivate --sync "$draw" key ctrl+a
sleep 0.5
tintwick_type_hex "$tintwick_id" 000000
tintwick_press "$tintwick_id" get-fill
check "Get Fill works through the bridge the menu started" \
  test "$(tintwick_swatch "$tintwick_id")" = "#1A8C7D"
check "still one office" test "$(offices)" = 1

# Closed by the user, the office ends with its pipe (the extension's thread
# that listens on it must not hold it up).
draw_pid=$(pgrep -f -- "soffice.bin.*$work/profile")
xdotool windowactivate --sync "$draw" key ctrl+q
office_gone() { ! kill -0 "$draw_pid" 2>/dev/null; }
await "Ctrl+Q ends the office" 200 office_gone
check "its pipe went with it" test ! -e "/tmp/OSL_PIPE_$(id -u)_$pipe"
check "the Tintwick it started stays" test "$(visible_count Tintwick)" = 1

# Started with --accept on the pipe as well, the office listens there through
# its own acceptor alone: nothing fails, and nothing keeps trying to listen.
TINTWICK_OFFICE_PIPE=$pipe /usr/lib/libreoffice/program/soffice \
  "-env:UserInstallation=file://$work/profile" "--accept=pipe,name=$pipe;urp;" --norestore \
  "$work/drawing.fodg" >/dev/null 2>"$work/flagged.err" &
wait_named "LibreOffice Draw" 300 >/dev/null || fail "no Draw window with --accept"
"$bridge" --pipe "$pipe" 2>>"$work/bridge.err" &
pids+=($!)
await "the bridge reaches the office started with --accept" 300 owned
office_pid=$(pgrep -f -- "soffice.bin.*$work/profile")
ticks() { awk '{print $14 + $15}' "/proc/$office_pid/stat"; }
before=$(ticks)
sleep 2
idle=$(($(ticks) - before))
said=$(grep '^tintwick:' "$work/flagged.err")
check "the office idles ($idle ticks in 2 s) and the extension says nothing $said" \
  test "$idle" -lt 50 -a -z "$said"

# An office without the extension never opens the pipe: the bridge says so
# at once and starts no office of its own beside it.
pkill -f -- "--pipe $pipe\$"
await "the bridge the menu started ends" 50 eval '! owned'
office_profile "$work/plain"
/usr/lib/libreoffice/program/soffice "-env:UserInstallation=file://$work/plain" --headless \
  --norestore >/dev/null 2>&1 &
plain_running() { [ "$(pgrep -c -f -- "soffice.bin.*$work/plain")" = 1 ] && sleep 3; }
await "an office without the extension starts" 300 plain_running
started=$(date +%s%N)
"$bridge" --pipe "$pipe-plain" --profile "$work/plain" 2>"$work/plain.err"
status=$? took=$((($(date +%s%N) - started) / 1000000))
check "the bridge ends (status $status, $took ms): $(cat "$work/plain.err")" \
  grep -q "does not listen on the pipe $pipe-plain: Tintwick's extension (tintwick.oxt) is not installed" "$work/plain.err"
check "no second office beside it" test "$status $(pgrep -c -f -- "soffice.bin.*$work/plain")" = "1 1"

[ "$failures" -eq 0 ] && echo "all passed" || echo "$failures failed"
[ "$failures" -eq 0 ]
