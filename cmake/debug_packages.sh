#!/usr/bin/env bash
# Completes the debug symbol packages CPack writes: their md5sums name the installed paths
# (CPack lists the paths of its staging tree, which `dpkg --verify` cannot find), their
# documentation folder is a link to the one of the package they belong to (and depend on, in
# the same version), which holds the copyright file and changelog, and the debug files are plain
# data (mode 0644). The package is rebuilt in place, owned by root.
# Usage: debug_packages.sh PACKAGE.ddeb...
set -euo pipefail
for ddeb in "$@"; do
  work="$(mktemp -d)"
  root="$work/root"
  dpkg-deb -R "$ddeb" "$root"
  package="$(sed -n 's/^Package: //p' "$root/DEBIAN/control")"
  install -d -m 0755 "$root/usr/share/doc"
  ln -s "${package%-dbgsym}" "$root/usr/share/doc/$package"
  find "$root/usr/lib/debug" -type f -name '*.debug' -exec chmod 0644 {} +
  find "$root" -path "$root/DEBIAN" -prune -o -type d -exec chmod 0755 {} +
  (cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
  chmod 0644 "$root/DEBIAN/md5sums"
  # Installed-Size as dpkg-gencontrol counts it: KiB of each file rounded up, one per folder.
  size="$(cd "$root" && find usr \( -type f -printf '%s\n' \) -o \( -type d -printf '1024\n' \) |
          awk '{kib += int(($1 + 1023) / 1024)} END {print kib}')"
  sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$root/DEBIAN/control"
  dpkg-deb --root-owner-group -Zxz --build "$root" "$work/rebuilt.ddeb" >/dev/null
  mv "$work/rebuilt.ddeb" "$ddeb"
  rm -rf "$work"
done
