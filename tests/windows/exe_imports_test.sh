#!/usr/bin/env bash
# The program must start on Windows 7: it imports no function that came
# later (those are looked up at run time, where they exist) and no DLL that
# Windows 7 lacks. Usage: exe_imports_test.sh OBJDUMP TINTWICK_EXE
set -uo pipefail
objdump=$1 exe=$2
imports=$("$objdump" -p "$exe") || { echo "FAIL: $objdump cannot read $exe"; exit 1; }
# The import table lists "DLL Name: X" and then one "hint name" line each.
functions=$(awk '/DLL Name:/ {dll=$3} /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/ {print dll, $3}' <<<"$imports")
[ -n "$functions" ] || { echo "FAIL: no imported functions found in $exe"; exit 1; }
echo "$(wc -l <<<"$functions") imported functions"
failures=0
# Windows 8.1 and 10: the resolution per monitor and the calls around it.
later='^(GetDpiForWindow|GetDpiForSystem|GetDpiFromDpiAwarenessContext|SetThreadDpiAwarenessContext|GetThreadDpiAwarenessContext|SetProcessDpiAwarenessContext|GetWindowDpiAwarenessContext|AreDpiAwarenessContextsEqual|AdjustWindowRectExForDpi|SystemParametersInfoForDpi|GetSystemMetricsForDpi|EnableNonClientDpiScaling|LogicalToPhysicalPointForPerMonitorDPI|PhysicalToLogicalPointForPerMonitorDPI|SetProcessDpiAwareness|GetProcessDpiAwareness|GetDpiForMonitor|GetDpiForShellUIComponent)$'
if found=$(awk '{print $2}' <<<"$functions" | grep -E "$later"); then
  echo "FAIL: imports calls newer than Windows 7: $found"
  failures=$((failures + 1))
fi
if found=$(awk '{print $1}' <<<"$functions" | sort -u | grep -Ei '^(shcore|api-ms-win-|ext-ms-win-)'); then
  echo "FAIL: imports DLLs Windows 7 does not have: $found"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "ok: nothing newer than Windows 7 is imported"
[ "$failures" -eq 0 ]
