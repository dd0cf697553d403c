#!/usr/bin/env bash
# Starts a backend stand-in, runs the sync benchmark against it and prints its
# figures, then stops the stand-in.
#
#   benchmarks/sync/run_sync_benchmark.sh [build dir] [benchmark options]
#
# The build dir defaults to ./build; the options (--rows N, --company CODE)
# go to vantoro-sync-benchmark.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
shift || true
state="$build/sync-benchmark-devbackend"

"$root/tools/devbackend/devbackend-ctl.sh" start "$state" --bin "$build/tools/devbackend/vantoro-devbackend" >/dev/null
trap '"$root/tools/devbackend/devbackend-ctl.sh" stop "$state" >/dev/null' EXIT
VANTORO_DEVBACKEND_ENV_FILE="$state/env" QT_QPA_PLATFORM=offscreen \
  "$build/benchmarks/sync/vantoro-sync-benchmark" "$@"
