#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application on the default library.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the application under Xvfb" >&2
  exec xvfb-run -a -s "-screen 0 1440x900x24" "$BUILD_DIR/bin/radodora" "$@"
fi
exec "$BUILD_DIR/bin/radodora" "$@"
