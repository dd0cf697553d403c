#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Without a display
# the program runs under xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --target vantoro

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD_DIR/src/vantoro" "$@"
fi
exec "$BUILD_DIR/src/vantoro" "$@"
