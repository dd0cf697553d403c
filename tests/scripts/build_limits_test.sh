#!/usr/bin/env bash
# The compile-job bound of scripts/build-common.sh on a table of machines:
# memory available, processors, build kind and a JOBS override, against the
# jobs and heavy jobs the build gets and the load limit Ninja is given.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/build-common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# kind  available-MiB  processors  JOBS  -> jobs  heavy  load-limit
cases=(
  "sanitize 23515 15 -  15 13 19"  # this machine, quiet: every processor
  "plain    23515 15 -  15 14 19"
  "sanitize 12000 15 -   9  6 19"  # beside another build: memory decides
  "plain    12000 15 -  12  7 19"
  "sanitize  1500 15 -   1  1 19"  # almost nothing left: one job, never none
  "sanitize 64000  4 -   4  4  5"  # a small machine with much memory
  "sanitize 12000 15 4   4  4 19"  # JOBS overrides; the pool stays within it
  "plain    23515 15 40 40 14 44"
  "plain        - 15 -  15 15 19"  # no MemAvailable line: processors alone
)

for row in "${cases[@]}"; do
  read -r kind available processors jobs want_jobs want_heavy want_load <<<"$row"
  if [[ $available == - ]]; then
    printf 'MemTotal: 1000 kB\n' >"$work/meminfo"
  else
    printf 'MemTotal: 24680000 kB\nMemFree: 100 kB\nMemAvailable: %d kB\n' $((available * 1024)) >"$work/meminfo"
  fi
  unset JOBS
  if [[ $jobs != - ]]; then export JOBS=$jobs; fi
  VANTORO_MEMINFO=$work/meminfo VANTORO_PROCESSORS=$processors vantoro_build_limits "$kind" >/dev/null
  load=$(VANTORO_PROCESSORS=$processors vantoro_load_limit)
  got="$BUILD_JOBS $HEAVY_JOBS $load"
  if [[ $got != "$want_jobs $want_heavy $want_load" ]]; then
    echo "FAIL: $row: got jobs, heavy, load $got" >&2
    failures=$((failures + 1))
  fi
done
unset JOBS

# An unknown build kind is an error, not a guess.
if (vantoro_build_limits debug 2>/dev/null); then
  echo "FAIL: an unknown build kind was accepted" >&2
  failures=$((failures + 1))
fi

# Phase times: each phase with its minutes and seconds, a phase cut short
# named as stopped, and the total.
report=$(
  SECONDS=0
  phase_begin "build demo" >/dev/null
  SECONDS=125
  phase_end
  phase_begin "tests demo" >/dev/null
  SECONDS=3700
  phase_report
)
for line in "build demo *2:05" "tests demo *59:35  \\(stopped\\)" "total *61:40"; do
  if ! grep -Eq "^  $line\$" <<<"$report"; then
    echo "FAIL: phase report lacks \"$line\":" >&2
    echo "$report" >&2
    failures=$((failures + 1))
  fi
done

if ((failures > 0)); then exit 1; fi
echo "build limits: every case holds"
