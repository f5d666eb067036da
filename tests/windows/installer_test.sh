#!/usr/bin/env bash
# The Windows installer under wine, as a user runs it: a silent install for
# the current user, the entry under the installed programs, the Start-menu
# shortcut (its target read back from the .lnk file and started through the
# shortcut: the window must appear), then the silent uninstall named in the
# entry, after which nothing of it is left. The installed program must be
# the one for the prefix's Windows: 64-bit on 64-bit Windows, else 32-bit.
# Usage (on a display with a window manager, WINEPREFIX set):
#   installer_test.sh BUILD_X86_64 BUILD_I686
set -uo pipefail
x64=$(readlink -f "$1")
x86=$(readlink -f "$2")
here=$(cd "$(dirname "$0")" && pwd)
setup=$x64/tintwick-setup.exe
failures=0 passes=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; passes=$((passes + 1)); }
check() {  # check WHAT GOT EXPECTED
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: '$2', expected '$3'"; fi
}

. "$here/../../scripts/lib/desktop.sh"

# A folder of the prefix's user, from the environment a program sees.
windows_env() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { winepath -u "$1" 2>/dev/null; }
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tintwick'
# reg_value NAME: the value's data as reg shows it ("" when it is missing).
reg_value() {
  wine reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

[ -f "$setup" ] || { echo "FAIL: no $setup (scripts/build-windows --package)"; exit 1; }
local_app_data=$(windows_env LOCALAPPDATA)
install_dir="$local_app_data\\Programs\\Tintwick"
link="$(windows_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Tintwick.lnk"
install_unix=$(unix_path "$install_dir")
link_unix=$(unix_path "$link")
if [ -z "$local_app_data" ] || [ -z "$install_unix" ] || [ -z "$link_unix" ]; then
  echo "FAIL: the prefix's user folders cannot be found"
  exit 1
fi
# A 32-bit program on 64-bit Windows (cmd here may be one) sees x86 there
# and the machine's own in PROCESSOR_ARCHITEW6432.
arch=$(windows_env PROCESSOR_ARCHITEW6432)
[ "$arch" = "%PROCESSOR_ARCHITEW6432%" ] && arch=$(windows_env PROCESSOR_ARCHITECTURE)
if [ "$arch" = AMD64 ]; then expected=$x64/tintwick.exe; else expected=$x86/tintwick.exe; fi

# 0. What is shipped beside the installer, and what the installer asks of
# Windows: wine grants any rights, so the manifest is read instead.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$x64/CMakeCache.txt")
zip=$x64/tintwick-$version-windows.zip
check "the portable zip holds both programs and the readme" \
  "$(unzip -Z1 "$zip" 2>/dev/null | sort | tr '\n' ' ')" \
  "Tintwick/ Tintwick/readme.txt Tintwick/tintwick-x86.exe Tintwick/tintwick.exe "
unzip -p "$zip" Tintwick/tintwick.exe | cmp -s - "$x64/tintwick.exe" &&
  unzip -p "$zip" Tintwick/tintwick-x86.exe | cmp -s - "$x86/tintwick.exe" &&
  pass "the zip's programs are the builds" || fail "the zip's programs differ from the builds"
check "the installer asks for no administrator rights" \
  "$(grep -ao 'requestedExecutionLevel level="[A-Za-z]*"' "$setup" | head -n 1)" \
  'requestedExecutionLevel level="asInvoker"'

# 1. The silent install.
wine "$setup" /S
check "the silent install ends with success" "$?" 0
for file in tintwick.exe readme.txt uninstall.exe; do
  [ -f "$install_unix/$file" ] && pass "$file installed" || fail "no $file in $install_unix"
done
cmp -s "$install_unix/tintwick.exe" "$expected" &&
  pass "the program installed on $arch Windows is $(file -b "$expected" | cut -d' ' -f1)" ||
  fail "the installed program is not $expected"
grep -q $'\r$' "$install_unix/readme.txt" && pass "the readme has Windows line ends" ||
  fail "the readme's lines end without CR"

# 2. The entry under the installed programs.
check "DisplayName" "$(reg_value DisplayName)" Tintwick
check "DisplayVersion" "$(reg_value DisplayVersion)" "$version"
check "Publisher" "$(reg_value Publisher)" "Tintwick maintainers"
check "DisplayIcon" "$(reg_value DisplayIcon)" "$install_dir\\tintwick.exe,0"
check "UninstallString" "$(reg_value UninstallString)" "\"$install_dir\\uninstall.exe\""
check "QuietUninstallString" "$(reg_value QuietUninstallString)" "\"$install_dir\\uninstall.exe\" /S"
check "NoModify" "$(reg_value NoModify)" 0x1
check "NoRepair" "$(reg_value NoRepair)" 0x1
wine reg query "HKLM${key#HKCU}" >/dev/null 2>&1 && fail "an entry for all users was written" ||
  pass "the entry is the current user's only"
size=$(reg_value EstimatedSize)
on_disk=$(du -sk "$install_unix" | cut -f1)
if [ -n "$size" ] && [ $((size)) -gt 0 ] && [ $((size)) -le $((on_disk + 4)) ] &&
  [ $((size)) -ge $((on_disk / 2)) ]; then
  pass "EstimatedSize is the installed size in KiB ($((size)))"
else
  fail "EstimatedSize '$size' for $on_disk KiB on disk"
fi

# 3. The shortcut names the installed program and starts it.
if [ -f "$link_unix" ]; then
  pass "the Start-menu shortcut exists"
  target=$(python3 "$here/shell_link_target.py" "$link_unix")
  check "the shortcut's target is the installed program" "${target,,}" "${install_dir,,}\\tintwick.exe"
  [ -f "$(unix_path "$target")" ] && pass "the target exists" || fail "no file at $target"
  wine start "$link" 2>/dev/null
  if id=$(wait_window Tintwick); then
    pid=$(xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -o '[0-9]*$')
    if tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -qiF "Programs\\Tintwick\\tintwick.exe"; then
      pass "the shortcut starts the installed program: its window is on the screen"
    else
      fail "the window's process is not the installed program: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    fi
    # Closed as a user closes it, so that the uninstaller finds it gone.
    xdotool windowactivate --sync "$id" key alt+F4 2>/dev/null
    for _ in $(seq 50); do [ "$(visible_count Tintwick)" = 0 ] && break; sleep 0.1; done
    [ "$(visible_count Tintwick)" = 0 ] && pass "Alt+F4 closes it" || fail "the window stays after Alt+F4"
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
  else
    fail "the shortcut shows no window"
  fi
else
  fail "no Start-menu shortcut at $link_unix"
fi

# 4. The silent uninstall the entry names. The uninstaller runs on from a
# copy of itself, so its end is seen in what it removes.
quiet=$(reg_value QuietUninstallString)
uninstaller=$(sed -n 's/^"\(.*\)" \/S$/\1/p' <<<"$quiet")
wine "${uninstaller:-$install_dir\\uninstall.exe}" /S
check "the silent uninstall starts with success" "$?" 0
for _ in $(seq 100); do
  [ ! -e "$install_unix" ] && [ ! -e "$link_unix" ] && [ -z "$(reg_value DisplayName)" ] && break
  sleep 0.1
done
[ ! -e "$install_unix" ] && pass "the install folder is gone" ||
  fail "left in the install folder: $(ls -A "$install_unix" 2>&1)"
[ ! -e "$link_unix" ] && pass "the shortcut is gone" || fail "the shortcut is left"
wine reg query "$key" >/dev/null 2>&1 && fail "the uninstall entry is left" || pass "the uninstall entry is gone"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
