#!/usr/bin/env bash
# Both Debian packages installed into a scratch root, and LibreOffice Draw as
# a user runs it from the installed files: visible on a display with openbox,
# in a profile of this run's own, finding the extension in the folder the
# package installs it to for every user. The office's bootstrap variable for
# that folder points it into the scratch root: the office registers the
# extension from there exactly as it would from /usr/lib/libreoffice, which
# a test may not write. The installed bridge and editor then read and write
# the drawing's shapes, and the office lists the extension for the profile.
# Runs on a private session bus.
# Usage: office_package_test.sh BUILD/CPackConfig.cmake DRAWING [SCREENSHOT.png]
set -uo pipefail
config=$1 drawing=$2 screenshot=${3:-}
here=$(dirname "$0")
. "$here/../../scripts/lib/desktop.sh"
. "$here/packages.sh"

program=/usr/lib/libreoffice/program
work=$(mktemp -d)
pipe=tintwick-package-$$
pids=()
office_pids=""
cleanup() {
  kill "${pids[@]}" 2>/dev/null
  # shellcheck disable=SC2086
  [ -n "$office_pids" ] && kill -9 $office_pids 2>/dev/null
  # The pipe's file, which a killed office leaves behind.
  rm -f "/tmp/OSL_PIPE_$(id -u)_$pipe"
  rm -rf "$work"
}
trap cleanup EXIT
file_url() { python3 -c 'import pathlib, sys; print(pathlib.Path(sys.argv[1]).resolve().as_uri())' "$1"; }

build_packages "$config" "$work/out" || { echo "FAIL: cpack"; exit 1; }
root=$work/root
for name in tintwick tintwick-libreoffice; do
  deb=$(package_file "$work/out" "$name")
  [ -n "$deb" ] || { echo "FAIL: no $name package built"; exit 1; }
  dpkg -x "$deb" "$root"
done
extensions=$root/usr/lib/libreoffice/share/extensions
[ -f "$extensions/tintwick/META-INF/manifest.xml" ] || { echo "FAIL: no extension in $extensions"; exit 1; }
pass "both packages unpacked"

office_profile "$work/profile"
cp "$drawing" "$work/drawing.fodg"
office_env=("-env:UserInstallation=$(file_url "$work/profile")" "-env:BUNDLED_EXTENSIONS=$(file_url "$extensions")")
# The office's own cache folders (dconf's) stay in the scratch folder.
export XDG_CACHE_HOME=$work/cache
"$program/soffice" "${office_env[@]}" --norestore --nologo "--accept=pipe,name=$pipe;urp;" "$work/drawing.fodg" &
pids+=($!)
draw=$(wait_named "drawing.*LibreOffice Draw" 600) || { fail "no LibreOffice Draw window"; exit 1; }
office_pids=$(pgrep -f "pipe,name=$pipe;" || true)
# The bridge is started only once the office listens, so that it finds this
# office rather than starting one of its own (which would be in this run's
# profile, too).
for _ in $(seq 300); do [ -S "/tmp/OSL_PIPE_$(id -u)_$pipe" ] && break; sleep 0.1; done
[ -S "/tmp/OSL_PIPE_$(id -u)_$pipe" ] || { fail "the office does not listen on $pipe"; exit 1; }
xdotool windowmove "$draw" 0 0 windowsize "$draw" 1280 1024
sleep 2

"$root/usr/bin/tintwick-libreoffice" --pipe "$pipe" --profile "$work/profile" &
pids+=($!)
"$root/usr/bin/tintwick" /x=880 /y=120 &
pids+=($!)
tintwick_id=$(wait_window Tintwick) || { fail "no Tintwick window"; exit 1; }
sleep 0.5

# Every shape selected with Ctrl+A in Draw; Get Fill reads the first.
select_all() {
  xdotool windowactivate --sync "$draw" key ctrl+a
  sleep 0.5
}
# expect_fill COLOUR WHAT: Get Fill in Tintwick shows COLOUR.
expect_fill() {
  tintwick_press "$tintwick_id" get-fill
  local shown
  shown=$(tintwick_swatch "$tintwick_id")
  [ "$shown" = "$1" ] && pass "$2" || fail "$2: the swatch shows $shown"
}
select_all
expect_fill "#C83232" "get fill through the installed bridge reads the drawing"

# A Set is written by the extension's undo step inside the office, and one
# Ctrl+Z in Draw takes it back.
tintwick_type_hex "$tintwick_id" 0078FF
tintwick_press "$tintwick_id" set-fill
sleep 1
[ -n "$screenshot" ] && import -window root "$screenshot" && echo "wrote $screenshot"
tintwick_type_hex "$tintwick_id" 000000
select_all
expect_fill "#0078FF" "set fill through the installed extension"
xdotool windowactivate --sync "$draw" key ctrl+z
sleep 1
select_all
expect_fill "#C83232" "undo in Draw takes the set back"

# The office closed, the extension is one the profile has registered from
# the installed folder.
# shellcheck disable=SC2086
kill -9 $office_pids 2>/dev/null
office_pids=""
rm -f "$work/profile/.lock"
listed=$("$program/unopkg" list --bundled "${office_env[@]}" 2>&1)
grep -q 'Identifier: org.tintwick.extension' <<<"$listed" &&
  grep -q 'URL: vnd.sun.star.expand:$BUNDLED_EXTENSIONS/tintwick$' <<<"$listed" &&
  grep -A1 -m1 'URL: vnd.sun.star.expand:$BUNDLED_EXTENSIONS/tintwick$' <<<"$listed" | grep -q 'is registered: yes' &&
  pass "the office lists the extension installed for every user" || fail "unopkg list --bundled: $listed"

finish
