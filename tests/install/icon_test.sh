#!/usr/bin/env bash
# The scalable icon, drawn at 16 x 16, looks like the bitmap icon the window
# uses: the mean difference per channel stays below 3 %.
# Usage: icon_test.sh ICON.svg ICON.png
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
gdk-pixbuf-thumbnailer -s 16 "$1" "$scratch/scalable.png"
# compare reports the difference on standard error and exits 1 when the
# pictures differ at all; only 2 is a failure to compare.
status=0
difference=$(compare -metric MAE "$scratch/scalable.png" "$2" null: 2>&1) || status=$?
[ "$status" -le 1 ] || { echo "compare failed: $difference"; exit 1; }
normalised=$(sed 's/.*(\(.*\)).*/\1/' <<<"$difference")
echo "mean difference $normalised"
awk -v d="$normalised" 'BEGIN { exit !(d < 0.03) }'
