# Shell helpers for the tests in a Wayland session of scripts/with-wayland:
# checks, the compositor's windows and its pixels. Sourced; defines
# functions and the failure count only.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
check() {  # check WHAT EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then pass "$1"; else fail "$1: expected $2, got $3"; fi
}
# expect WHAT EXPECTED COMMAND...: the command's output becomes EXPECTED
# within a few seconds.
expect() {
  local what=$1 expected=$2 actual=""
  shift 2
  for _ in $(seq "${EXPECT_TRIES:-80}"); do
    actual=$("$@")
    [ "$actual" = "$expected" ] && break
    sleep 0.1
  done
  check "$what" "$expected" "$actual"
}
# Ends the run with its verdict.
finish() {
  [ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
  echo "all checks passed"
}

# window NAME-PATTERN: "X Y WIDTH HEIGHT SHELL" of the first window whose
# title matches, from the compositor's tree; nothing when there is none.
window() {
  swaymsg -t get_tree | python3 -c '
import json, re, sys
def walk(node):
    name = node.get("name") or ""
    if node.get("type") in ("con", "floating_con") and re.fullmatch(sys.argv[1], name):
        r = node["rect"]
        print(r["x"], r["y"], r["width"], r["height"], node.get("shell"))
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$1"
}
# The same, waiting (bounded) for the window to appear.
wait_window() {
  local found=""
  for _ in $(seq 100); do
    found=$(window "$1") && [ -n "$found" ] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}
# pixel X Y: the colour the compositor shows at X,Y, as #RRGGBB.
pixel() {
  printf '#%s' "$(grim -g "$1,$2 1x1" -t ppm - | tail -c 3 | od -An -tx1 | tr -d ' \n' | tr a-f A-F)"
}
