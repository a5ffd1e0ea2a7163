#!/usr/bin/env bash
# Sets up, builds the two programs and their modules (no tests) and starts the desktop program;
# arguments are passed on (files to open).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" programs
exec "$here/build/bin/vistrel" "$@"
