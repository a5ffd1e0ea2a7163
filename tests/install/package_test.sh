#!/usr/bin/env bash
# Builds the Debian packages from the build tree and checks them: vistrel-cli holds the command
# line on Qt Core and the codecs alone (nothing it loads, directly or not, is Qt Gui, Widgets,
# the web engine, Charts or QML) and runs from its own files; vistrel-cli-text holds the
# stamp's text module (Qt Gui, no widgets); vistrel holds the desktop program, depends on the
# same version of vistrel-cli and recommends qt6-wayland. libavif, which the programs open on the
# first AVIF file instead of linking it, is a Recommends (not a Depends) of vistrel-cli and
# vistrel, and neither loads an AV1 library at start. The programs are stripped, with their
# debug symbols in the -dbgsym packages; each package has its copyright file and compressed
# changelog (a -dbgsym package through the link of its documentation folder to its program's),
# the programs' packages their compressed man pages, and every package's md5sums lists exactly
# its installed files with their sums. No description is garbled. lintian, when installed, must
# report no error or warning on any package, -dbgsym packages included.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
cli="$(ls "$work"/vistrel-cli_*.deb)"
text="$(ls "$work"/vistrel-cli-text_*.deb)"
desktop="$(ls "$work"/vistrel_*.deb)"
version="$(dpkg-deb -f "$cli" Version)"
ddebs=()
for package in vistrel-cli vistrel-cli-text vistrel; do
  ddeb="$(ls "$work/$package-dbgsym_"*.ddeb)"
  [ -f "$ddeb" ] || fail "no debug symbols package for $package"
  ddebs+=("$ddeb")
done

field() { dpkg-deb -f "$1" "$2"; }
desktop_libraries='libqt6widgets|libqt6webengine|libqt6charts|libqt6qml|libqt6quick|libqt6network'
if field "$cli" Depends | tr ',' '\n' | grep -E "$desktop_libraries|libqt6gui"; then
  fail "vistrel-cli depends on Qt Gui or desktop libraries"
fi
if field "$text" Depends | tr ',' '\n' | grep -E "$desktop_libraries"; then
  fail "vistrel-cli-text depends on desktop libraries"
fi
field "$cli" Recommends | grep -qF "vistrel-cli-text (= $version)" || fail "vistrel-cli does not recommend its text module"
field "$desktop" Depends | tr ',' '\n' | grep -qx " *vistrel-cli (= $version)" ||
  fail "vistrel does not depend on vistrel-cli (= $version): $(field "$desktop" Depends)"
field "$desktop" Recommends | grep -qw qt6-wayland || fail "vistrel does not recommend qt6-wayland"
# The package of the library file that the build opens AVIF files with.
avif_soname="$(sed -n 's/.*kAvifLibrarySoname\[\] = "\(.*\)";.*/\1/p' "$build/generated/core/avif_library_name.h")"
[ -n "$avif_soname" ] || fail "the build names no libavif soname"
avif_package="$(dpkg-query -S "*/$avif_soname" | head -n1 | cut -d: -f1)"
[ -n "$avif_package" ] || fail "no installed package holds $avif_soname"
for deb in "$cli" "$desktop"; do
  field "$deb" Recommends | tr ',' '\n' | grep -qE "^ *$avif_package( |\$)" ||
    fail "$(field "$deb" Package) does not recommend $avif_package: $(field "$deb" Recommends)"
  if field "$deb" Depends | tr ',' '\n' | grep -qE "^ *$avif_package( |\$)"; then
    fail "$(field "$deb" Package) depends on $avif_package, which it opens only for AVIF files"
  fi
done

# CPack turns quoted words of a description into a list ("a ;quoted;word; b").
for deb in "$cli" "$text" "$desktop" "${ddebs[@]}"; do
  if field "$deb" Description | grep -E '(^| );|;[^ ]'; then
    fail "$(field "$deb" Package) has a garbled description"
  fi
done

# md5sums names each installed file by its path in the package and holds its sum; every file
# is listed. A -dbgsym package's documentation is its program package's (the link, and the
# Depends on the same version).
for deb in "$cli" "$text" "$desktop" "${ddebs[@]}"; do
  package="$(field "$deb" Package)"
  sums="$work/sums-$package"
  mkdir -p "$sums/control"
  dpkg-deb -x "$deb" "$sums/root"
  dpkg-deb -e "$deb" "$sums/control"
  [ -f "$sums/control/md5sums" ] || fail "$package has no md5sums"
  (cd "$sums/root" && md5sum --quiet -c "$sums/control/md5sums") >"$sums/check" 2>&1 ||
    fail "$package: md5sums does not match its files: $(head -n3 "$sums/check")"
  listed="$(sed 's/^[0-9a-f]*  //' "$sums/control/md5sums" | LC_ALL=C sort)"
  present="$(cd "$sums/root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)"
  [ "$listed" = "$present" ] || fail "$package: md5sums does not list exactly its files"
  case "$package" in
    *-dbgsym)
      owner="${package%-dbgsym}"
      [ "$(readlink "$sums/root/usr/share/doc/$package")" = "$owner" ] ||
        fail "$package: its documentation folder is not a link to $owner's"
      field "$deb" Depends | grep -qxF "$owner (= $version)" || fail "$package does not depend on $owner (= $version)"
      ;;
  esac
done

for deb in "$cli" "$text" "$desktop"; do
  package="$(field "$deb" Package)"
  root="$work/root-$package"
  dpkg-deb -x "$deb" "$root"
  for f in copyright changelog.Debian.gz; do
    [ -f "$root/usr/share/doc/$package/$f" ] || fail "$package has no $f"
  done
  zcat "$root/usr/share/doc/$package/changelog.Debian.gz" | head -n1 | grep -q "^vistrel ($version)" ||
    fail "$package: the changelog does not start with version $version"
  if [ "$package" != vistrel-cli-text ]; then
    [ -f "$root/usr/share/man/man1/$package.1.gz" ] || fail "$package has no compressed man page"
    [ -z "$(find "$root/usr/share/man" -type f ! -name '*.gz')" ] || fail "$package has an uncompressed man page"
  fi
  # Every ELF file is stripped of its symbol table and debug sections.
  while IFS= read -r -d '' elf; do
    if readelf -S "$elf" | grep -qE '\.(symtab|debug_info)'; then
      fail "$package: $elf is not stripped"
    fi
  done < <(find "$root" -type f -perm -u+r -exec sh -c 'head -c4 "$1" | grep -q ELF' _ {} \; -print0)
done

# What the command line loads, transitively, installed alone: no Qt Gui, no desktop library.
cli_root="$work/root-vistrel-cli"
if ldd "$cli_root/usr/bin/vistrel-cli" | grep -E 'libQt6(Gui|Widgets|WebEngine|Charts|Qml|Quick|Network)|libGLX|libEGL|libOpenGL'; then
  fail "vistrel-cli loads Qt Gui or a desktop library"
fi
av1_libraries='libavif|libdav1d|libaom|libgav1|librav1e|libSvtAv1|libyuv'
for program in "$cli_root/usr/bin/vistrel-cli" "$(find "$cli_root/usr/lib" -name vistrel-cli-engine.so)" \
    "$work/root-vistrel/usr/bin/vistrel"; do
  if ldd "$program" | grep -E "$av1_libraries"; then
    fail "${program#"$work"/} loads an AV1 library at start"
  fi
done
text_module="$(find "$work/root-vistrel-cli-text/usr/lib" -name vistrel-cli-text.so)"
[ -n "$text_module" ] || fail "vistrel-cli-text holds no text module"
if ldd "$text_module" | grep -E 'libQt6(Widgets|WebEngine|Charts|Qml|Quick|Network)'; then
  fail "the text module loads a desktop library"
fi
# Run from the unpacked files: without the text module, everything but the stamp works and
# the stamp says which package it needs; with it, the stamp works too.
printf 'BM\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00\x01\x00\x18\x00\x00\x00\x00\x00\x10\x00\x00\x00\x13\x0b\x00\x00\x13\x0b\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\xff\xff\x00\xff\x00\x00' > "$work/in.bmp"
cli_run=(env -i PATH=/usr/bin:/bin HOME="$work/home" LC_ALL=C.UTF-8 "$cli_root/usr/bin/vistrel-cli")
"${cli_run[@]}" --version | grep -qx "v${version%-*}" || fail "the packaged vistrel-cli does not run"
"${cli_run[@]}" probe "$work/in.bmp" | grep -q '^bytes: ' || fail "the packaged vistrel-cli cannot probe"
status=0
"${cli_run[@]}" stamp "$work/in.bmp" "$work/stamped.bmp" 2>"$work/stamp.err" || status=$?
[ "$status" -eq 1 ] && grep -q 'vistrel-cli-text' "$work/stamp.err" ||
  fail "the stamp without its module ended with $status: $(cat "$work/stamp.err")"

# A system of vistrel-cli and what its Depends and its recommended libavif need, nothing else
# (the text module comes later): the files of those packages
# (as this machine has them installed) in a folder of their own, where the command line must
# run by itself.
if [ "$(id -u)" -eq 0 ] && command -v chroot >/dev/null; then
  declare -A seen=()
  queue=()
  add_depends() { # a Depends field: the first installed alternative of each entry
    local entry alternative name
    while IFS= read -r entry; do
      [ -n "${entry// /}" ] || continue
      for alternative in ${entry//|/ }; do
        case "$alternative" in \(*|*\)|'') continue ;; esac
        name="${alternative%%:*}"
        if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed'; then
          [ -n "${seen[$name]:-}" ] || { seen[$name]=1; queue+=("$name"); }
          break
        fi
      done
    done < <(tr ',' '\n' <<<"$1")
  }
  add_depends "$(field "$cli" Depends), $avif_package"
  while [ ${#queue[@]} -gt 0 ]; do
    p="${queue[0]}"
    queue=("${queue[@]:1}")
    add_depends "$(dpkg-query -W -f='${Pre-Depends},${Depends}' "$p")"
  done
  alone="$work/alone"
  mkdir -p "$alone"
  for p in "${!seen[@]}"; do
    # Files and links to files; folders (and this machine's links between them, such as a
    # merged /usr) come with the files' paths.
    dpkg-query -L "$p" | while IFS= read -r f; do
      if [ -f "$f" ] && ! [ -d "$f" ]; then cp -a --parents "$f" "$alone/" 2>/dev/null || true; fi
    done
  done
  dpkg-deb -x "$cli" "$alone"
  cp "$work/in.bmp" "$alone/in.bmp"
  "${cli_run[@]}" decode "$work/in.bmp" "$alone/in.avif" || fail "the packaged vistrel-cli cannot write AVIF"
  for library in libQt6Gui.so.6 libQt6Widgets.so.6 libGLX.so.0; do
    [ -z "$(find "$alone" -name "$library")" ] || fail "$library is among the command line's dependencies"
  done
  # Like every running system the root has /proc (the program finds its modules through it),
  # mounted in a mount namespace of its own so that nothing stays mounted afterwards.
  mkdir -p "$alone/proc"
  alone_run() {
    unshare --mount sh -c 'mount -t proc proc "$1/proc" && exec chroot "$@"' sh "$alone" /usr/bin/vistrel-cli "$@"
  }
  alone_run probe /in.bmp >"$work/alone.out" 2>&1 ||
    fail "vistrel-cli does not run with its dependencies alone: $(cat "$work/alone.out")"
  grep -q '^bytes: ' "$work/alone.out" || fail "vistrel-cli alone printed: $(cat "$work/alone.out")"
  alone_run decode /in.avif /avif.bmp >"$work/alone.out" 2>&1 && [ -s "$alone/avif.bmp" ] ||
    fail "vistrel-cli alone cannot read AVIF: $(cat "$work/alone.out")"
  # Without libavif, reading or writing an AVIF file fails with a message that names it and
  # leaves no output; everything else still works.
  find "$alone" -name "$avif_soname*" -delete
  for io in "/in.avif /avif2.bmp" "/in.bmp /out.avif"; do
    status=0
    alone_run decode $io >"$work/alone.out" 2>&1 || status=$?
    [ "$status" -eq 1 ] && grep -qF "$avif_soname" "$work/alone.out" && ! [ -e "$alone${io#* }" ] ||
      fail "decode $io without $avif_soname ended with $status: $(cat "$work/alone.out")"
  done
  alone_run probe /in.bmp >"$work/alone.out" 2>&1 && grep -q '^bytes: ' "$work/alone.out" ||
    fail "vistrel-cli without $avif_soname cannot probe a BMP: $(cat "$work/alone.out")"
  echo "vistrel-cli runs with ${#seen[@]} packages: $(du -sh "$alone" | cut -f1)"
fi

dpkg-deb -x "$text" "$cli_root"
"${cli_run[@]}" stamp "$work/in.bmp" "$work/stamped.bmp" || fail "the stamp with its module"

if command -v lintian >/dev/null; then
  # Root is what the test machine runs as; lintian only warns about it.
  lintian --pedantic --tag-display-limit 0 "$cli" "$text" "$desktop" "${ddebs[@]}" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  if grep -E '^(E|W): ' "$work/lintian.log"; then
    fail "lintian reports errors or warnings"
  fi
  echo "lintian: no errors or warnings"
else
  echo "lintian not present: skipped"
fi
echo "packages $version checked"
