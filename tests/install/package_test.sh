#!/usr/bin/env bash
# Builds the Debian packages from the build tree, checks what they hold and
# what they depend on, unpacks them into a scratch root (as dpkg would install
# them, without touching the machine) and starts both installed programs of
# the editor's package once. Runs on a display with openbox and a private
# session bus.
# Usage: package_test.sh BUILD/CPackConfig.cmake [OXT]
# OXT: the office extension as built, where the bridge is built too; its
# package is then expected beside the editor's.
set -uo pipefail
config=$1 oxt=${2:-}
here=$(dirname "$0")
. "$here/../../scripts/lib/desktop.sh"
. "$here/packages.sh"

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT

build_packages "$config" "$scratch/out" || { echo "FAIL: cpack"; exit 1; }
deb=$(package_file "$scratch/out" tintwick)
[ -n "$deb" ] || { echo "FAIL: no tintwick .deb built"; exit 1; }
pass "built $(basename "$deb")"
built=$(find "$scratch/out" -maxdepth 1 -name '*.deb' -printf '%f\n' | sort | tr '\n' ' ')
if [ -n "$oxt" ]; then
  office_deb=$(package_file "$scratch/out" tintwick-libreoffice)
  [ -n "$office_deb" ] && [ "$(wc -w <<<"$built")" = 2 ] && pass "built $(basename "$office_deb")" ||
    { echo "FAIL: packages built: $built"; exit 1; }
else
  [ "$(wc -w <<<"$built")" = 1 ] && pass "one package without the bridge" || fail "packages built: $built"
fi

# 1. Every file in its usual place, and nothing else (a build-time tool or a
#    test library that found its way into the package would show here).
expected="./usr/bin/tintwick
./usr/bin/tintwick-drawhost
./usr/share/applications/org.tintwick.DrawHost.desktop
./usr/share/applications/org.tintwick.Tintwick.desktop
./usr/share/icons/hicolor/16x16/apps/org.tintwick.Tintwick.png
./usr/share/icons/hicolor/scalable/apps/org.tintwick.Tintwick.svg
./usr/share/metainfo/org.tintwick.Tintwick.metainfo.xml"
actual=$(package_files "$deb")
[ "$actual" = "$expected" ] && pass "package contents" || fail "package contents:
$actual"

# 2. Dependencies by Debian package name, for the libraries the programs link;
#    nothing of the office, which the editor runs without.
depends=$(dpkg-deb -f "$deb" Depends)
names=$(depends_names "$deb")
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libsystemd0 libxcb1; do
  grep -qxF "$package" <<<"$names" && pass "depends on $package" ||
    fail "no dependency on $package in: $depends"
done
grep -Eq 'libreoffice|uno' <<<"$names" && fail "the editor depends on the office: $depends" ||
  pass "the editor depends on nothing of the office"
[ "$(dpkg-deb -f "$deb" Package)" = tintwick ] && pass "package name" || fail "package name"
# On a Wayland session the toolkit's Wayland platform is there to use.
recommends=$(dpkg-deb -f "$deb" Recommends)
tr ',' '\n' <<<"$recommends" | awk '{print $1}' | grep -qxF qt6-wayland && pass "recommends qt6-wayland" ||
  fail "Recommends: $recommends"

# 2b. The bridge's package: the bridge and the extension unpacked where the
#     office looks for extensions installed for every user, file for file
#     what the built extension holds; its dependencies the office's drawing
#     programs, the editor of this very version and the UNO libraries the
#     bridge and the extension link.
if [ -n "$oxt" ]; then
  [ "$(dpkg-deb -f "$office_deb" Package)" = tintwick-libreoffice ] && pass "bridge package name" ||
    fail "bridge package name: $(dpkg-deb -f "$office_deb" Package)"
  expected=$({
    echo ./usr/bin/tintwick-libreoffice
    unzip -Z1 "$oxt" | grep -v '/$' | sed 's|^|./usr/lib/libreoffice/share/extensions/tintwick/|'
  } | sort)
  actual=$(package_files "$office_deb")
  [ "$actual" = "$expected" ] && pass "bridge package contents" || fail "bridge package contents:
$actual
expected:
$expected"
  depends=$(dpkg-deb -f "$office_deb" Depends)
  version=$(dpkg-deb -f "$deb" Version)
  tr ',' '\n' <<<"$depends" | sed 's/^ *//' | grep -qxF "libreoffice-draw | libreoffice-impress" &&
    pass "the bridge depends on Draw or Impress" || fail "no Draw or Impress in: $depends"
  tr ',' '\n' <<<"$depends" | sed 's/^ *//' | grep -qxF "tintwick (= $version)" &&
    pass "the bridge depends on the editor of its version" || fail "no tintwick (= $version) in: $depends"
  names=$(depends_names "$office_deb")
  for package in libc6 libstdc++6 libqt6core6 libqt6dbus6 libuno-cppu3 libuno-cppuhelpergcc3-3 libuno-sal3; do
    grep -qxF "$package" <<<"$names" && pass "the bridge depends on $package" ||
      fail "no dependency on $package in: $depends"
  done
fi

# 3. The unpacked programs resolve every library from the system, not from
#    the build tree. The editor's package alone is what its programs run
#    from below; the bridge's is unpacked in a root of its own.
root=$scratch/root
dpkg -x "$deb" "$root"
binaries=("$root/usr/bin/tintwick" "$root/usr/bin/tintwick-drawhost")
if [ -n "$oxt" ]; then
  office_root=$scratch/office-root
  dpkg -x "$office_deb" "$office_root"
  binaries+=("$office_root/usr/bin/tintwick-libreoffice"
             "$office_root/usr/lib/libreoffice/share/extensions/tintwick/tintwick.uno.so")
fi
for binary in "${binaries[@]}"; do
  program=$(basename "$binary")
  missing=$(ldd "$binary" | grep 'not found')
  [ -z "$missing" ] && pass "$program: every library found" || fail "$program: $missing"
  # The UNO libraries live in the office's own folders, which the bridge and
  # the extension name; the editor's programs name no folder.
  paths=$(readelf -d "$binary" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p' | tr ':' '\n')
  case $program in
    tintwick | tintwick-drawhost) stray=$paths ;;
    *) stray=$(grep -v '^/usr/lib/libreoffice/' <<<"$paths") ;;
  esac
  [ -z "$stray" ] && pass "$program: no library path outside the system" ||
    fail "$program keeps the library path $stray"
done
# The installed extension's Tools-menu command runs the installed programs
# only: the build tree it was made in is not on the user's machine.
if [ -n "$oxt" ]; then
  module=$office_root/usr/lib/libreoffice/share/extensions/tintwick/tintwick.uno.so
  # The folders are string constants; a debug build's own file names are
  # strings too, so only whole constants count.
  constants=$(readelf -p .rodata "$module" | sed -n 's/^ *\[ *[0-9a-f]*\]  *//p')
  build_tree=$(cd "$(dirname "$config")" && pwd)
  if grep -qxF /usr/bin <<<"$constants" && ! grep -qxF "$build_tree" <<<"$constants" &&
    ! grep -qxF /usr/local/bin <<<"$constants"; then
    pass "the extension runs the programs in /usr/bin"
  else
    fail "the extension does not look for its programs in /usr/bin alone"
  fi
fi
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

finish
