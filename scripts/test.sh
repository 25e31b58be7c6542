#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
cd "$BUILD_DIR"
# Half of the suite's time is waiting on web engines and timers, not the processor, so two more
# tests than cores run at once: on two cores this halves the suite's wall time.
jobs=$(( $(nproc) + 2 ))
if [ -z "${DISPLAY:-}" ]; then
  # Web views that need a real display server get Xvfb; the rest run offscreen.
  exec xvfb-run -a -s "-screen 0 1440x900x24" ctest --output-on-failure -j "$jobs" "$@"
fi
exec ctest --output-on-failure -j "$jobs" "$@"
