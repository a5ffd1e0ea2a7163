#!/usr/bin/env bash
# Makes the editor's screenshot (the README's and the AppStream data's picture) with the
# desktop program of a build tree under Xvfb: a 1024x584 screen, a fresh user (no question at
# the first start), a synthetic 1200x800 photo opened from the command line, taken once both
# panes show it. `scripts/screenshot.sh build docs/screenshot.png` refreshes the shipped one.
# Needs xvfb-run, xauth and ImageMagick (scripts/setup.sh installs them).
set -euo pipefail
build="$(cd "${1:?build folder}" && pwd)"
out="${2:?output PNG}"
width=1024
height=584
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A photo-like picture, the same on every run.
convert -size 1200x800 -seed 7 plasma:fractal -blur 0x2 -quality 95 "$work/photo.jpg"
# A user of their own: settings that answered the "send to" question, a runtime folder for the
# one-copy channel, so that a running copy elsewhere plays no part.
mkdir -p "$work/config/VSTL6" "$work/cache" "$work/data" "$work/state" "$work/runtime"
chmod 0700 "$work/runtime"
printf '[VSTL6]\nsendto=1\n' > "$work/config/VSTL6/VSTL6.ini"
cat > "$work/take.sh" <<'INNER'
set -u
work="$1"; program="$2"; out="$3"
"$program" "$work/photo.jpg" >"$work/program.log" 2>&1 &
pid=$!
# Both panes show the picture once their middle is no longer black.
for _ in $(seq 1 60); do
  sleep 0.5
  import -window root "$work/shot.png" 2>/dev/null || continue
  left="$(convert "$work/shot.png" -crop 300x200+100+150 -format '%[fx:mean]' info:)"
  right="$(convert "$work/shot.png" -crop 300x200+620+150 -format '%[fx:mean]' info:)"
  if awk -v l="$left" -v r="$right" 'BEGIN {exit !(l > 0.1 && r > 0.1)}'; then
    # A moment more for the readouts under the panes.
    sleep 1
    import -window root "$work/shot.png"
    kill "$pid"; wait "$pid" 2>/dev/null
    cp "$work/shot.png" "$out"
    exit 0
  fi
done
kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
echo "the editor did not show the picture: $(cat "$work/program.log")" >&2
exit 1
INNER
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/config" \
    XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" \
    XDG_RUNTIME_DIR="$work/runtime" LC_ALL=C.UTF-8 \
    xvfb-run -a -s "-screen 0 ${width}x${height}x24" bash "$work/take.sh" "$work" "$build/bin/vistrel" "$work/out.png"
cp "$work/out.png" "$out"
