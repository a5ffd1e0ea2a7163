#!/usr/bin/env bash
# Installs the build into a temporary prefix, makes it read-only, and runs the installed
# programs from there as a user who cannot write to it: the command line on a picture (its
# text module included), and the desktop program offscreen with a picture to open. Every file
# the programs write must land in the per-user folders. Also validates the installed desktop
# entry and AppStream data when the validators are present.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
prefix="$work/usr"
cmake --install "$build" --prefix "$prefix" >/dev/null
id=example.vistrel.Vistrel6

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in bin/vistrel bin/vistrel-cli lib/vistrel/vistrel-cli-engine.so lib/vistrel/vistrel-cli-text.so share/applications/$id.desktop \
         share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg \
         share/icons/hicolor/48x48/apps/$id.png share/man/man1/vistrel-cli.1; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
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

# The user who runs the installed program, and a home that user owns.
home="$work/home"
mkdir -p "$home/config/VSTL6" "$home/data"
printf '[VSTL6]\nsendto=1\nprompt=1\n' > "$home/config/VSTL6/VSTL6.ini"
# A 2 x 2 24-bit BMP made here, byte by byte.
printf 'BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x10\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\xff\xff\x00\xff\x00\x00' > "$home/in.bmp"
chmod -R a-w "$prefix"
run=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv >/dev/null || { echo "setpriv not present: cannot drop root, skipped"; exit 0; }
  chown -R 65534:65534 "$home"
  run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
env=(env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
     XDG_RUNTIME_DIR= QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8)

"${run[@]}" "${env[@]}" "$prefix/bin/vistrel-cli" --version | grep -qx 'v6.993' || fail "vistrel-cli --version"
"${run[@]}" "${env[@]}" "$prefix/bin/vistrel-cli" decode "$home/in.bmp" "$home/out.bmp" || fail "vistrel-cli decode"
"${run[@]}" "${env[@]}" "$prefix/bin/vistrel-cli" stamp "$home/in.bmp" "$home/stamped.bmp" || fail "vistrel-cli stamp"
[ -s "$home/out.bmp" ] && [ -s "$home/stamped.bmp" ] || fail "the command line wrote nothing"

# The desktop program opens the picture and stays up until it is stopped.
status=0
"${run[@]}" "${env[@]}" timeout 15 "$prefix/bin/vistrel" "$home/in.bmp" || status=$?
[ "$status" -eq 124 ] || fail "the desktop program ended by itself with status $status"
[ -n "$(find "$home/data" -name temp.bmp)" ] || fail "no working copy in the per-user data folder"
[ -z "$(find "$prefix" -newer "$home/in.bmp" -type f)" ] || fail "something was written into the prefix"
echo "installed programs ran from a read-only prefix"
