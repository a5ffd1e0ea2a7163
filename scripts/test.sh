#!/usr/bin/env bash
# VISTREL_JOBS limits the parallel build and test jobs (default: every processor).
# Sets up, builds and runs the whole test suite (unit, UI, command-line and fuzz tests), then
# the unit, UI and command-line tests once more built with the address and undefined-behaviour
# sanitizers (scripts/sanitize.sh), and the engine's unit tests with ThreadSanitizer
# (scripts/tsan.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
(cd "$here/build" && ctest --output-on-failure -j"${VISTREL_JOBS:-$(nproc)}")
"$here/scripts/sanitize.sh"
"$here/scripts/tsan.sh"
