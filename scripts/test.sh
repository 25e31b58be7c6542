#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless: every test executable
# whole, all its tests in one process (scripts/test-binaries-whole.sh), which catches a test that
# leaves state behind for the next, then every test in a process of its own under CTest.
# Arguments go to ctest (say -L app, or -R Sidebar) and then only CTest runs.
set -euo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
cd "$(dirname "$0")/.."
if [ -z "${RADODORA_TEST_DISPLAY_SET:-}" ]; then
  scripts/install-deps.sh
  scripts/build.sh
  if [ -z "${DISPLAY:-}" ]; then
    # Web views that need a real display server get Xvfb, one for both runs; the rest run
    # offscreen.
    export RADODORA_TEST_DISPLAY_SET=1
    exec xvfb-run -a -s "-screen 0 1440x900x24" "$self" "$@"
  fi
fi
BUILD_DIR=${BUILD_DIR:-build}
status=0
whole=""
if [ $# -eq 0 ]; then
  log=$(mktemp)
  scripts/test-binaries-whole.sh -b "$BUILD_DIR" | tee "$log" || status=$?
  whole=$(tail -n 1 "$log")
  rm -f "$log"
fi
# Half of the suite's time is waiting on web engines and timers, not the processor, so two more
# tests than cores run at once: on two cores this halves the suite's wall time.
jobs=$(( $(nproc) + 2 ))
(cd "$BUILD_DIR" && ctest --output-on-failure -j "$jobs" "$@") || status=$?
# A failure of the whole runs is told again after the suite's own report.
if [ "$status" -ne 0 ] && [ -n "$whole" ]; then
  echo "$whole"
fi
exit "$status"
