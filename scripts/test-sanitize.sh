#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in build-sanitize/ (a
# folder of its own: the flags differ from build/'s, and tcmalloc is off there) and runs the
# whole test suite headless. Arguments go to ctest (say -L platform, or --repeat until-fail:3).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build-sanitize}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRADODORA_SANITIZE=ON
fi
cmake --build "$BUILD_DIR"
# The sanitizers' settings are built into the test executables (tests/support/TestMain.cpp); the
# application's own executable, which some tests start, gets the same ones from here.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:halt_on_error=1:detect_leaks=1:allow_user_segv_handler=1:detect_stack_use_after_return=0:new_delete_type_mismatch=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/cmake/lsan.supp:print_suppressions=0}
# Offscreen, not on a display: under X the toolkit's GL goes through a software driver that is
# unloaded before the leak check runs, so what it keeps cannot be named or suppressed.
export QT_QPA_PLATFORM=offscreen
cd "$BUILD_DIR"
exec ctest --output-on-failure -j "$(nproc)" "$@"
