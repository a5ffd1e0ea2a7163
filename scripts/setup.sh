#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test (skipping what is
# installed), then configures and builds the project into ./build: every target, or only the
# targets named as arguments (scripts/run.sh names the programs alone).
set -euo pipefail
cd "$(dirname "$0")/.."

# `setup.sh --packages` prints the list and does nothing else; VISTREL_CODENAME gives the
# Debian release to name the packages for (by default the running one's).
# VISTREL_BUILD_DIR is the build folder (./build by default).
codename="${VISTREL_CODENAME:-$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")}"
# clang's runtime (libFuzzer, the sanitizers) is packaged per clang version. From Debian 13 on,
# libheif's codecs are plugins of their own and the HEVC encoder (which the tests' HEIC
# fixtures are made with) is only recommended.
release_packages=()
case "$codename" in
  trixie) clang_runtime=libclang-rt-19-dev; release_packages=(libheif-plugin-x265) ;;
  *) clang_runtime=libclang-rt-14-dev ;;
esac
packages=(
  cmake ninja-build pkg-config clang "$clang_runtime" "${release_packages[@]}"
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-charts-dev qt6-webengine-dev
  libjpeg62-turbo-dev libpng-dev zlib1g-dev liblcms2-dev libwebp-dev libavif-dev libimage-exiftool-perl
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev libjpeg-turbo-progs
  libcurl4-openssl-dev libssl-dev
  desktop-file-utils appstream dpkg-dev lintian
  fonts-dejavu-core xvfb xauth libglib2.0-bin imagemagick
  libvips-tools python3-numpy ccache
  libheif-dev libjxl-dev libtiff-dev libgif-dev libheif-examples libjxl-tools libavif-bin
)
if [ "${1:-}" = --packages ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
build="${VISTREL_BUILD_DIR:-build}"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# ccache keeps rebuilds of an unchanged file (another checkout, a clean build) cheap.
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j"${VISTREL_JOBS:-$(nproc)}" --target "$@"
else
  cmake --build "$build" -j"${VISTREL_JOBS:-$(nproc)}"
fi
