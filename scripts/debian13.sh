#!/usr/bin/env bash
# Builds the project and runs its whole test suite (no sanitizer builds) in a Debian 13
# ("trixie") root: the root is made with mmdebstrap from Debian's archive with the build
# dependencies that scripts/setup.sh names for Debian 13, kept in build/debian13/root and reused
# (packages added to the list are installed into it; VISTREL_FRESH_ROOT=1 makes it anew). The source
# is bind-mounted read-only at /src; the build tree and ccache's cache stay in the root.
# Then the Debian packages for Debian 13 are built there (their dependencies from dpkg-shlibdeps
# of Debian 13) into build/debian13/packages.
# VISTREL_JOBS limits the parallel build and test jobs (default: every processor). Needs root.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
[ "$(id -u)" -eq 0 ] || { echo "debian13.sh: needs root (mmdebstrap, chroot, mounts)" >&2; exit 1; }
jobs="${VISTREL_JOBS:-$(nproc)}"
mirror="${VISTREL_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
work="$here/build/debian13"
root="$work/root"
mkdir -p "$work"

command -v mmdebstrap >/dev/null || {
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends mmdebstrap
}

# The packages of the root: setup.sh's list for Debian 13 and what the tests run besides.
mapfile -t packages < <(VISTREL_CODENAME=trixie bash "$here/scripts/setup.sh" --packages)
packages+=(ca-certificates)
list="$(printf '%s\n' "${packages[@]}" | LC_ALL=C sort -u)"
make_root() {
  rm -rf "$root" "$work/packages"
  echo "Making the Debian 13 root in $root"
  mmdebstrap --variant=apt --include="$(paste -sd, <<<"$list")" trixie "$root" \
             "deb $mirror trixie main" "deb $mirror trixie-updates main"
  printf '%s\n' "$list" > "$work/packages"
}
# A root whose list changed gets the missing packages (its build tree and cache stay); one that
# cannot take them is made anew.
add_packages() {
  echo "Adding packages to the Debian 13 root"
  chroot "$root" env -i PATH=/usr/bin:/bin DEBIAN_FRONTEND=noninteractive \
         sh -c 'apt-get update -qq && apt-get install -y --no-install-recommends "$@"' sh "${packages[@]}" &&
    printf '%s\n' "$list" > "$work/packages"
}
if [ -n "${VISTREL_FRESH_ROOT:-}" ] || ! [ -f "$work/packages" ] || ! [ -x "$root/usr/bin/cmake" ]; then
  make_root
elif [ "$(cat "$work/packages")" != "$list" ]; then
  add_packages || make_root
fi

# Inside a mount namespace of its own, so that nothing stays mounted when it ends.
run_inside() {
  unshare --mount --fork bash -c '
    set -e
    root="$1"; src="$2"; shift 2
    mkdir -p "$root/src" "$root/proc" "$root/dev" "$root/tmp"
    mount --bind "$src" "$root/src"
    mount -o remount,bind,ro "$root/src"
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    exec chroot "$root" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME=/root LC_ALL=C.UTF-8 \
         CCACHE_DIR=/var/cache/ccache VISTREL_JOBS="$VISTREL_JOBS" CI="${CI:-}" bash -c "$@"
  ' bash "$root" "$here" "$@"
}
export VISTREL_JOBS="$jobs"
echo "Debian 13: $(cat "$root/etc/debian_version"), building in $root/build"
run_inside '
  set -euo pipefail
  cd /src
  VISTREL_BUILD_DIR=/build bash scripts/setup.sh
  cd /build
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$VISTREL_JOBS"
  rm -rf /build/packages
  cpack --config /build/CPackConfig.cmake -G DEB -B /build/packages >/build/cpack.log
'
rm -rf "$work/packages-built"
mkdir -p "$work/packages-built"
cp "$root"/build/packages/*.deb "$root"/build/packages/*.ddeb "$work/packages-built/"
echo "Debian 13 packages: $work/packages-built"
