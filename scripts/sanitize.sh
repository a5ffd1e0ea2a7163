#!/usr/bin/env bash
# Builds the program and its unit, UI and command-line tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-san and runs them there. Any sanitizer report stops
# the test program that made it, so the run fails. The fuzz targets, benchmarks and the install
# and package tests are left out (they have runs of their own in ./build).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
      -DVISTREL_FUZZ=OFF -DVISTREL_BENCH=OFF \
      "-DCMAKE_CXX_FLAGS=$flags" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
      "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined" \
      "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build build-san -j"${VISTREL_JOBS:-$(nproc)}"

# The browser engine behind the GPS view deletes objects by a base of another size inside its
# own library, which the type-mismatch check of delete would stop on; everything else is checked.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:new_delete_type_mismatch=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS="suppressions=$here/scripts/sanitizers/lsan.supp:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen
cd build-san
ctest --output-on-failure -j"${VISTREL_JOBS:-$(nproc)}" -E '^(install_|debian_packages$)'
