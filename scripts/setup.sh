#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test (skipping what is
# installed), then configures and builds the project into ./build.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build pkg-config clang libclang-rt-14-dev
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
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build build -j"${VISTREL_JOBS:-$(nproc)}"
