#!/usr/bin/env bash
# The compile-job bound of scripts/build-common.sh on a table of machines:
# memory available, processors, build kind and a JOBS override, against the
# jobs and heavy jobs the build gets; then the memory gate that every compile
# and link passes.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/build-common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# kind  available-MiB  processors  JOBS  -> jobs  heavy
cases=(
  "sanitize 23515 15 -  15 15"  # this machine, quiet: every processor
  "plain    23515 15 -  15 15"
  "sanitize 12000 15 -  14  7"  # beside another build: memory decides
  "plain    12000 15 -  15  9"
  "sanitize  1500 15 -   1  1"  # almost nothing left: one job, never none
  "sanitize 64000  4 -   4  4"  # a small machine with much memory
  "sanitize 12000 15 4   4  4"  # JOBS overrides; the pool stays within it
  "plain    23515 15 40 40 18"
  "plain        - 15 -  15 15"  # no MemAvailable line: processors alone
)

for row in "${cases[@]}"; do
  read -r kind available processors jobs want_jobs want_heavy <<<"$row"
  if [[ $available == - ]]; then
    printf 'MemTotal: 1000 kB\n' >"$work/meminfo"
  else
    printf 'MemTotal: 24680000 kB\nMemFree: 100 kB\nMemAvailable: %d kB\n' $((available * 1024)) >"$work/meminfo"
  fi
  unset JOBS
  if [[ $jobs != - ]]; then export JOBS=$jobs; fi
  VANTORO_MEMINFO=$work/meminfo VANTORO_PROCESSORS=$processors vantoro_build_limits "$kind" >/dev/null
  got="$BUILD_JOBS $HEAVY_JOBS"
  if [[ $got != "$want_jobs $want_heavy" ]]; then
    echo "FAIL: $row: got jobs, heavy $got" >&2
    failures=$((failures + 1))
  fi
done
unset JOBS

# An unknown build kind is an error, not a guess.
if (vantoro_build_limits debug 2>/dev/null); then
  echo "FAIL: an unknown build kind was accepted" >&2
  failures=$((failures + 1))
fi

# The memory gate: a job starts at once when the machine has room for it,
# waits while the running gated jobs still lack memory it would need, and
# starts when they end; with no other gated job running, or after the longest
# wait, it starts whatever MemAvailable says.
gate=$root/scripts/memory-gate.sh
export VANTORO_MEMORY_GATE_DIR=$work/gate VANTORO_MEMINFO=$work/gate-meminfo VANTORO_MEMORY_RESERVE_MIB=100
mkdir -p "$VANTORO_MEMORY_GATE_DIR"
set_available() { printf 'MemAvailable: %d kB\n' $(($1 * 1024)) >"$VANTORO_MEMINFO"; }
# check <name> <want: started|waiting> <log>: what the gated job did so far.
check() {
  local got=waiting
  if [[ -s $3 ]]; then got=started; fi
  if [[ $got != "$2" ]]; then
    echo "FAIL: memory gate, $1: the job is $got, not $2" >&2
    failures=$((failures + 1))
  fi
}

set_available 5000
"$gate" 1000 sh -c "echo ran >'$work/room.log'"
check "room for the job" started "$work/room.log"

set_available 10
"$gate" 1000 sh -c "echo ran >'$work/alone.log'"
check "no other gated job" started "$work/alone.log"

# A launcher line that lost its figure runs the job ungated, never waits.
"$gate" sh -c "echo ran >'$work/no-figure.log'" 2>/dev/null
check "no figure" started "$work/no-figure.log"

# A running job that expects 2,000 MiB and holds almost nothing yet.
sleep 30 &
holder=$!
echo 2000 >"$VANTORO_MEMORY_GATE_DIR/job.$holder"
set_available 2500
"$gate" 1000 sh -c "echo ran >'$work/wait.log'" &
waiter=$!
sleep 2
check "another job still growing" waiting "$work/wait.log"
kill "$holder"
wait "$holder" 2>/dev/null || true
wait "$waiter"
check "after the other job ended" started "$work/wait.log"
if [[ -e $VANTORO_MEMORY_GATE_DIR/job.$holder ]]; then
  echo "FAIL: memory gate: the ended job is still registered" >&2
  failures=$((failures + 1))
fi

sleep 30 &
holder=$!
echo 2000 >"$VANTORO_MEMORY_GATE_DIR/job.$holder"
VANTORO_MEMORY_GATE_MAX_WAIT=1 "$gate" 1000 sh -c "echo ran >'$work/max.log'"
check "the longest wait" started "$work/max.log"
kill "$holder"
wait "$holder" 2>/dev/null || true
unset VANTORO_MEMORY_GATE_DIR VANTORO_MEMINFO VANTORO_MEMORY_RESERVE_MIB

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
