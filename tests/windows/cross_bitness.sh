#!/usr/bin/env bash
# The COM exchange across bitness, in a wine prefix of 64-bit Windows (one
# that runs 32-bit programs too): the 64-bit client against the 32-bit
# stand-in server, then the 32-bit client against the 64-bit server. Each
# server registers itself as a host of its bitness does: its class under
# its own registry view only and its type library under the shared TypeLib
# key with the subkey of its own bitness (win32 or win64). The client's
# universal marshaler finds the type library there by its identifier and
# version; a 64-bit client falls back to the win32 subkey, a 32-bit one has
# no such fallback, so the 64-bit server also registers the win32 subkey,
# as a 64-bit host that serves 32-bit clients must.
# Usage (WINEPREFIX set, no other wine program running in it):
#   cross_bitness.sh BUILD_X86_64 BUILD_I686
set -uo pipefail
x64=$(readlink -f "$1")
x86=$(readlink -f "$2")
failures=0 passes=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; passes=$((passes + 1)); }

# The stand-in's identifiers, from its IDL: the test control's class and
# the type library's identifier and version under Tintwick's own
# identifiers (the IDL's last definitions; the first ones are the host's
# published identifiers).
idl=$(dirname "$0")/../../src/comhost/StandInHost.idl
attributes_of() { grep -B3 "$1" "$idl" | tr -d '\n' | grep -o '\[uuid([^]]*' | tail -n 1; }
uuid_in() { sed -n 's/.*uuid(\([0-9A-Fa-f-]*\)).*/{\1}/p' <<<"$1"; }
defined() { sed -n "s/^#define $1 \\([0-9A-Fa-f.-]*\\)\$/\\1/p" "$idl" | tail -n 1; }
control=$(uuid_in "$(attributes_of 'coclass StandInControl')")
library_id=$(defined LIBRARY_ID)
library_version=$(defined LIBRARY_VERSION)
if [ -z "$control" ] || [ -z "$library_id" ] || [ -z "$library_version" ]; then
  echo "FAIL: the stand-in's identifiers are not in $idl"
  exit 1
fi
library="HKCR\\TypeLib\\{$library_id}\\$library_version\\0"
registered() { wine reg query "$1" /reg:"$2" >/dev/null 2>&1 && echo yes || echo no; }
expect_registered() {  # expect_registered KEY VIEW yes|no WHAT
  local got
  got=$(registered "$1" "$2")
  [ "$got" = "$3" ] && pass "$4" || fail "$4: $1 in the $2-bit view is '$got'"
}
# Both servers unregistered, and a fresh wineserver: wine keeps a server
# that was killed registered for the rest of the wineserver's life.
reset() {
  wine "$x64/tintwick-comhost.exe" /UnregServer
  wine "$x86/tintwick-comhost.exe" /UnregServer
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
}
# exchange CLIENT_BUILD WHAT: the exchange tests of that build's client,
# the server killed in the middle of a set last (see above). The test that
# registers its own build's server anew is left out: here the server is the
# other bitness's.
exchange() {
  local test=$1/tests/windows/win_com_exchange_test.exe
  wine "$test" --gtest_filter=-*Killed*:*ThePublishedRegistration* --gtest_brief=1 && wine "$test" --gtest_filter=*Killed* --gtest_brief=1 &&
    pass "$2" || fail "$2"
}

reset
wine "$x86/tintwick-comhost.exe" /RegServer || fail "the 32-bit server does not register"
expect_registered "HKCR\\CLSID\\$control\\LocalServer32" 32 yes "the 32-bit server's class is in the 32-bit view"
expect_registered "HKCR\\CLSID\\$control" 64 no "and not in the 64-bit view"
expect_registered "$library\\win32" 64 yes "its type library is registered for win32"
expect_registered "$library\\win64" 64 no "and not for win64"
exchange "$x64" "the 64-bit client exchanges with the 32-bit server"

reset
wine "$x64/tintwick-comhost.exe" /RegServer || fail "the 64-bit server does not register"
expect_registered "HKCR\\CLSID\\$control\\LocalServer32" 64 yes "the 64-bit server's class is in the 64-bit view"
expect_registered "HKCR\\CLSID\\$control" 32 no "and not in the 32-bit view"
expect_registered "$library\\win32" 64 no "its type library is registered for win64 only"
wine reg add "$library\\win32" /ve /d "$(winepath -w "$x64/tintwick-comhost.exe")" /f /reg:64 >/dev/null 2>&1
expect_registered "$library\\win32" 32 yes "the win32 subkey added, as for 32-bit clients"
exchange "$x86" "the 32-bit client exchanges with the 64-bit server"
reset

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
