#!/usr/bin/env bash
# Builds the Debian package from the build tree, checks what it holds and
# what it depends on, unpacks it into a scratch root (as dpkg would install
# it, without touching the machine) and starts both installed programs once.
# Runs on a display with openbox and a private session bus.
# Usage: package_test.sh BUILD/CPackConfig.cmake
set -uo pipefail
config=$1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

. "$(dirname "$0")/../../scripts/lib/desktop.sh"

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT

if ! cpack --config "$config" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  echo "FAIL: cpack"
  exit 1
fi
deb=$(find "$scratch/out" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no .deb built"; exit 1; }
pass "built $(basename "$deb")"

# 1. Every file in its usual place, and nothing else (a build-time tool or a
#    test library that found its way into the package would show here).
expected="./usr/bin/tintwick
./usr/bin/tintwick-drawhost
./usr/share/applications/org.tintwick.DrawHost.desktop
./usr/share/applications/org.tintwick.Tintwick.desktop
./usr/share/icons/hicolor/16x16/apps/org.tintwick.Tintwick.png
./usr/share/icons/hicolor/scalable/apps/org.tintwick.Tintwick.svg
./usr/share/metainfo/org.tintwick.Tintwick.metainfo.xml"
actual=$(dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $NF}' | sort)
[ "$actual" = "$expected" ] && pass "package contents" || fail "package contents:
$actual"

# 2. Dependencies by Debian package name, for the libraries the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsystemd0 libxcb1; do
  grep -qxF "$package" <<<"$names" && pass "depends on $package" ||
    fail "no dependency on $package in: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = tintwick ] && pass "package name" || fail "package name"

# 3. The unpacked programs resolve every library from the system, not from
#    the build tree.
root=$scratch/root
dpkg -x "$deb" "$root"
for program in tintwick tintwick-drawhost; do
  binary=$root/usr/bin/$program
  missing=$(ldd "$binary" | grep 'not found')
  [ -z "$missing" ] && pass "$program: every library found" || fail "$program: $missing"
  readelf -d "$binary" | grep -Eq 'R(UN)?PATH' && fail "$program keeps a build-tree library path" ||
    pass "$program: no library path of its own"
done
# The installed metainfo, read together with the menu entry it launches.
appstreamcli validate-tree --no-net --strict "$root" >"$scratch/tree.log" 2>&1 && pass "installed tree validates" ||
  fail "appstreamcli validate-tree: $(cat "$scratch/tree.log")"
file "$root/usr/share/icons/hicolor/16x16/apps/org.tintwick.Tintwick.png" | grep -q 'PNG image data, 16 x 16' &&
  pass "16 x 16 PNG icon" || fail "icon: $(file "$root/usr/share/icons/hicolor/16x16/apps/org.tintwick.Tintwick.png")"

# 4. Both installed programs start, show their window and end with status 0
#    when the window manager closes it, as a person would with Alt+F4. One
#    at a time, so that the keys cannot reach the other program's window.
start_and_close() {  # program, window name
  "$root/usr/bin/$1" &
  local pid=$! id status
  pids+=("$pid")
  if ! id=$(wait_window "$2"); then
    fail "no window from the installed $1"
    return
  fi
  pass "installed $1 shows its window"
  for _ in $(seq 20); do
    xdotool windowactivate --sync "$id" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$id" ] && break
    sleep 0.1
  done
  xdotool key alt+F4
  # A sanitizer build on a busy machine may take seconds to end.
  for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$1 still running after Alt+F4"
    return
  fi
  wait "$pid"
  status=$?
  [ "$status" = 0 ] && pass "$1 closed with status 0" || fail "$1 ended with status $status"
}
start_and_close tintwick-drawhost ".* Tintwick Drawing Host"
start_and_close tintwick Tintwick

[ "$failures" = 0 ] && echo "all passed" || echo "$failures failed"
exit $((failures > 0))
