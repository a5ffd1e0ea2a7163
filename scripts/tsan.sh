#!/usr/bin/env bash
# Builds the engine's unit tests (core, imaging, EXIF, language files, batch engine) with
# ThreadSanitizer into ./build-tsan and runs them there: the probe's helpers, the parallel-for,
# the batch workers, the background tasks and the cancel tokens are exercised by real threads,
# and any data race stops the test program that found it, so the run fails.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
      -DVISTREL_FUZZ=OFF -DVISTREL_BENCH=OFF \
      "-DCMAKE_CXX_FLAGS=$flags" \
      "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" \
      "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread" \
      "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread" >/dev/null
targets=(unit_core unit_imaging unit_exif unit_i18n unit_batch)
cmake --build build-tsan -j"${VISTREL_JOBS:-$(nproc)}" --target "${targets[@]}"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/sanitizers/tsan.supp"
export QT_QPA_PLATFORM=offscreen
cd build-tsan
# One case runs the JPEG XL library's own tool while that library's worker threads are still
# parked: ThreadSanitizer's runtime (clang 14) fails its own check when it forks then, whatever
# the code does. The same case runs in every other build.
skip='-JxlRepack.TheLibrarysOwnToolGivesTheSameBytes'
for t in "${targets[@]}"; do
  echo "== $t under ThreadSanitizer"
  ./bin/"$t" --gtest_brief=1 --gtest_filter="$skip"
done
