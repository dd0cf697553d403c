#!/usr/bin/env bash
# One run of a fuzz target: new inputs go to the work corpus in the build
# tree, the seeds in the source tree are only read. VANTORO_FUZZ_SECONDS sets
# the length (default 15 s).
set -euo pipefail
binary=$1 work=$2 seeds=$3
mkdir -p "$work"
exec "$binary" -max_total_time="${VANTORO_FUZZ_SECONDS:-15}" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 "$work" "$seeds"
