# Sourced by the package tests: builds the Debian packages from a build tree
# and unpacks them into a scratch root as dpkg would install them, without
# touching the machine. Defines functions, and the count of failed checks.

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }
# finish: the tally, and the script's end with its status.
finish() {
  [ "$failures" -eq 0 ] && echo "all passed" || echo "$failures failed"
  exit $((failures > 0))
}

# build_packages CONFIG OUT: runs CPack with CONFIG (BUILD/CPackConfig.cmake)
# into OUT; prints the log and fails when it fails.
build_packages() {
  if ! cpack --config "$1" -G DEB -B "$2" >"$2.log" 2>&1; then
    cat "$2.log"
    return 1
  fi
}

# package_file OUT NAME: the .deb of package NAME in OUT.
package_file() { find "$1" -maxdepth 1 -name "$2_*.deb" | head -n 1; }

# package_files DEB: the regular files a package holds, one path a line.
package_files() { dpkg-deb -c "$1" | awk '$1 ~ /^-/ {print $NF}' | sort; }

# depends_names DEB: the package names its Depends field lists, one a line
# (each alternative on a line of its own).
depends_names() { dpkg-deb -f "$1" Depends | tr ',|' '\n\n' | awk '{print $1}'; }
