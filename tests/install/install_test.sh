#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs from there, as
# root when the test runs as root (root could write into the prefix, the programs must not)
# and as an unprivileged user (nobody): --help and --version without a display, the command
# line on a picture (its text module and a failing batch included), and the desktop program
# offscreen with a picture to open. A listing of the prefix, the home and the current folder
# before and after each run shows that every file written lands in the user's XDG folders
# (cache: working copy; state: error.log; config: settings), and nothing is left in the
# user's temporary folder. Also validates the installed
# desktop entry and AppStream data when the validators are present.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
desktop_pid=
cleanup() {
  [ -n "$desktop_pid" ] && kill "$desktop_pid" 2>/dev/null
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
prefix="$work/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null
id=example.vistrel.Vistrel6

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/vistrel bin/vistrel-cli share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/icons/hicolor/48x48/apps/$id.png share/man/man1/vistrel-cli.1.gz share/man/man1/vistrel.1.gz; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -n "$(find "$prefix/lib" -path '*/vistrel/vistrel-cli-text.so')" ] || fail "the text module is not installed"
[ -n "$(find "$prefix/lib" -path '*/vistrel/vistrel-cli-engine.so')" ] || fail "the command line's engine is not installed"
[ ! -e "$prefix/bin/vistrel.portable" ] || fail "the installation carries the portable marker"
if [ -d "$(dirname "$0")/../../data/Language" ]; then
  [ -n "$(ls "$prefix/share/vistrel/Language" 2>/dev/null)" ] || fail "the language files are not installed"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
else
  echo "desktop-file-validate not present: skipped"
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null || fail "AppStream data"
else
  echo "appstreamcli not present: skipped"
fi

# A 2 x 2 24-bit BMP made here, byte by byte, and a file that is no picture.
make_pictures() {
  printf 'BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x10\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\xff\xff\x00\xff\x00\x00' > "$1/in.bmp"
  printf 'not a picture' > "$1/bad.jpg"
}

# Every file and folder below the given roots, with its type and mode.
listing() { find "$@" -printf '%y %m %p\n' 2>/dev/null | LC_ALL=C sort; }

# run_as LABEL UID: runs every installed program as that user and checks where files went.
run_as() {
  local label="$1" uid="$2"
  local home="$work/home-$label" cwd="$work/cwd-$label"
  mkdir -p "$home/.config/VSTL6" "$home/runtime" "$home/tmp" "$home/pictures" "$cwd"
  chmod 700 "$home/runtime" "$home/tmp"
  # Settings with the start-up questions and the update check already answered.
  printf '[VSTL6]\nsendto=1\nprompt=1\n' > "$home/.config/VSTL6/VSTL6.ini"
  make_pictures "$home/pictures"
  [ "$(id -u)" -eq 0 ] && chown -R "$uid:$uid" "$home" "$cwd"
  local run=()
  [ "$uid" -ne "$(id -u)" ] && run=(setpriv --reuid="$uid" --regid="$uid" --clear-groups)
  # Only HOME: the XDG folders take their defaults below it.
  # The temporary folder is the user's own, so that what is left there shows in the listing
  # (other programs may use the shared one meanwhile).
  local bare=(env -i PATH=/usr/bin:/bin HOME="$home" TMPDIR="$home/tmp" LC_ALL=C.UTF-8)
  local env=("${bare[@]}" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen)
  local in="$home/pictures/in.bmp" before="$work/before-$label" after="$work/after-$label"
  listing "$prefix" "$home" "$cwd" > "$before"
  local stamp="$work/stamp-$label"
  touch "$stamp"
  sleep 1 # file times have a resolution of a second on some file systems

  cd "$cwd"
  # No display and no platform chosen: the informational options answer on stdout at once.
  local arg out
  for arg in --version -v; do
    out="$("${run[@]}" "${bare[@]}" timeout 10 "$prefix/bin/vistrel" "$arg")" || fail "$label: vistrel $arg"
    [ "$out" = "vistrel v6.993" ] || fail "$label: vistrel $arg printed '$out'"
  done
  for arg in --help -h; do
    out="$("${run[@]}" "${bare[@]}" timeout 10 "$prefix/bin/vistrel" "$in" "$arg")" || fail "$label: vistrel $arg"
    grep -q '^Usage: vistrel \[FILE...\]' <<<"$out" || fail "$label: vistrel $arg printed '$out'"
  done
  "${run[@]}" "${env[@]}" "$prefix/bin/vistrel-cli" --version | grep -qx 'v6.993' || fail "$label: vistrel-cli --version"
  "${run[@]}" "${env[@]}" "$prefix/bin/vistrel-cli" decode "$in" "$home/pictures/out.bmp" || fail "$label: decode"
  "${run[@]}" "${env[@]}" "$prefix/bin/vistrel-cli" stamp "$in" "$home/pictures/stamped.bmp" || fail "$label: stamp"
  [ -s "$home/pictures/out.bmp" ] && [ -s "$home/pictures/stamped.bmp" ] || fail "$label: the command line wrote nothing"
  # A batch with a failing file writes "error.log" to the state folder.
  local status=0
  "${run[@]}" "${env[@]}" "$prefix/bin/vistrel-cli" batch --out "$home/pictures/export" "$in" \
      "$home/pictures/bad.jpg" >/dev/null 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "$label: the failing batch ended with status $status"
  [ -s "$home/.local/state/vistrel/error.log" ] || fail "$label: no error.log in the state folder"

  # The desktop program opens the picture and stays up until it is stopped.
  "${run[@]}" "${env[@]}" "$prefix/bin/vistrel" "$in" &
  desktop_pid=$!
  local copy="$home/.cache/vistrel/temp/temp.bmp" i
  for i in $(seq 1 300); do
    [ -s "$copy" ] && break
    kill -0 "$desktop_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$desktop_pid" 2>/dev/null || fail "$label: the desktop program ended by itself"
  [ -s "$copy" ] || fail "$label: no working copy in the cache folder"
  kill "$desktop_pid"
  wait "$desktop_pid" 2>/dev/null || true
  desktop_pid=
  cd "$work"

  # What changed: nothing in the prefix or the current folder, and in the home only the
  # program's own folders (settings, cache, state, config) and the outputs asked for.
  listing "$prefix" "$home" "$cwd" > "$after"
  local added
  added="$(LC_ALL=C comm -13 "$before" "$after" | cut -d' ' -f3- |
           grep -v -E "^$home/(\.cache/vistrel|\.local/state/vistrel|\.config/vistrel|\.config/VSTL6|pictures|runtime)(/|$)" |
           grep -v -x -E "$home/(\.cache|\.local|\.local/state)" || true)"
  [ -z "$added" ] || fail "$label: files written outside the XDG folders:
$added"
  [ -z "$(find "$prefix" "$cwd" -newer "$stamp" 2>/dev/null)" ] || fail "$label: something was written into the prefix or the current folder"
  # The program's new folders are private to the user.
  local folder
  for folder in .cache/vistrel .local/state/vistrel .config/vistrel; do
    [ "$(stat -c %a "$home/$folder")" = 700 ] || fail "$label: $folder is not private"
  done
  echo "$label: every file written landed in the user's folders"
}

if [ "$(id -u)" -eq 0 ]; then
  run_as root 0
  chmod -R a-w "$prefix"
  if command -v setpriv >/dev/null; then
    run_as nobody 65534
  else
    echo "setpriv not present: the run as another user is skipped"
  fi
else
  chmod -R a-w "$prefix"
  run_as user "$(id -u)"
fi
