#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite (unit, UI, command-line and fuzz tests).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "$here/build"
ctest --output-on-failure -j"$(nproc)"
