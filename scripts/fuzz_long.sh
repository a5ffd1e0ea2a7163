#!/usr/bin/env bash
# The longer fuzz run: every libFuzzer target for VISTREL_FUZZ_SECONDS (default 300) on inputs
# up to 1 MiB and pictures up to 64 megapixels, built into ./build-fuzz. VISTREL_JOBS limits the
# parallel build and fuzz jobs.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
      -DVISTREL_FUZZ=ON -DVISTREL_FUZZ_LONG=ON -DVISTREL_FUZZ_SECONDS="${VISTREL_FUZZ_SECONDS:-300}" \
      -DVISTREL_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"${VISTREL_JOBS:-$(nproc)}" --target $(cd tests/fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
cd build-fuzz
ctest --output-on-failure -j"${VISTREL_JOBS:-$(nproc)}" -L '^fuzz$'
