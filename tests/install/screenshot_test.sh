#!/usr/bin/env bash
# The editor's screenshot made under Xvfb (scripts/screenshot.sh): the program starts without a
# question, shows the picture in both panes, and the screenshot has the size that the AppStream
# data declares, as the shipped docs/screenshot.png has. Skipped (77) without xvfb-run.
set -euo pipefail
build="$1"
source_dir="$2"
command -v xvfb-run >/dev/null && command -v import >/dev/null || { echo "xvfb-run or import missing: skipped"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

bash "$source_dir/scripts/screenshot.sh" "$build" "$work/shot.png" || fail "no screenshot"
metainfo="$source_dir/data/example.vistrel.Vistrel6.metainfo.xml"
declared="$(sed -n 's/.*<image type="source" width="\([0-9]*\)" height="\([0-9]*\)">.*/\1x\2/p' "$metainfo")"
[ -n "$declared" ] || fail "the AppStream data declares no screenshot size"
for picture in "$work/shot.png" "$source_dir/docs/screenshot.png"; do
  size="$(identify -format '%wx%h' "$picture")"
  [ "$size" = "$declared" ] || fail "${picture##*/} is $size, the AppStream data says $declared"
done
# The readouts under the panes and the status bar are drawn: they hold light text on the dark
# bars, not a uniform colour.
spread="$(convert "$work/shot.png" -crop 1024x110+0+474 -colorspace Gray -format '%[fx:standard_deviation]' info:)"
awk -v s="$spread" 'BEGIN {exit !(s > 0.05)}' || fail "the readouts are not drawn (spread $spread)"
echo "screenshot $declared made"
