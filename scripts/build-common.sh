# Sourced by scripts/test.sh and scripts/run.sh: how many compile jobs a
# build may run, and the wall time of each phase of a run.
#
# Compile jobs are bounded by memory, not only by processors: a sanitizer
# compile of a large test needs up to 1.7 GB, and fifteen of them at once
# need about as much memory as the machine has. The figures below are peak
# resident sizes measured over clean builds of both kinds (README, "Build
# limits"):
#   - any compile: the 95th percentile of all units (most need far less; the
#     few above it are the test programs, bounded by the pool below);
#   - the heavy pool: the largest unit or link of its members (every test
#     program's compiles, the sync pulls of src/core/cloud, every link).
# The build may run JOBS jobs, HEAVY_JOBS of them in the heavy pool (the
# Ninja job pool "vantoro_heavy", CMake's VANTORO_HEAVY_JOBS), so that
#   JOBS * any-compile peak <= budget and HEAVY_JOBS * heavy peak <= budget,
# where the budget is MemAvailable less a reserve for the rest of the
# machine, read when the build starts. JOBS from the environment overrides
# the number of jobs (the pool then stays within it).

# Peak resident MiB of one job, per build kind: "<any compile> <heavy pool>".
vantoro_job_peaks_mib() {
  case $1 in
    plain) echo "850 1550" ;;
    sanitize) echo "1170 1700" ;;
    *) echo "vantoro_job_peaks_mib: unknown build kind $1" >&2; return 1 ;;
  esac
}

# Memory left for the rest of the machine (the desktop, the shell, Ninja).
VANTORO_MEMORY_RESERVE_MIB=${VANTORO_MEMORY_RESERVE_MIB:-1024}

# vantoro_build_limits <plain|sanitize>: sets BUILD_JOBS and HEAVY_JOBS, and
# prints one line that says why. VANTORO_MEMINFO (default /proc/meminfo) and
# VANTORO_PROCESSORS (default nproc) stand in for the machine in tests.
vantoro_build_limits() {
  local kind=$1 peaks any heavy available processors budget
  peaks=$(vantoro_job_peaks_mib "$kind") || return 1
  read -r any heavy <<<"$peaks"
  processors=${VANTORO_PROCESSORS:-$(nproc)}
  available=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' "${VANTORO_MEMINFO:-/proc/meminfo}")
  if [[ -z $available ]]; then
    # No figure of memory: processors alone, as before.
    BUILD_JOBS=${JOBS:-$processors}
    HEAVY_JOBS=$BUILD_JOBS
    echo "Build limits ($kind): $BUILD_JOBS jobs (no MemAvailable in ${VANTORO_MEMINFO:-/proc/meminfo})"
    return 0
  fi
  budget=$((available - VANTORO_MEMORY_RESERVE_MIB))
  if ((budget < any)); then budget=$any; fi
  BUILD_JOBS=$((budget / any))
  if ((BUILD_JOBS > processors)); then BUILD_JOBS=$processors; fi
  if [[ -n ${JOBS:-} ]]; then BUILD_JOBS=$JOBS; fi
  HEAVY_JOBS=$((budget / heavy))
  if ((HEAVY_JOBS < 1)); then HEAVY_JOBS=1; fi
  if ((HEAVY_JOBS > BUILD_JOBS)); then HEAVY_JOBS=$BUILD_JOBS; fi
  echo "Build limits ($kind): $BUILD_JOBS jobs, $HEAVY_JOBS of them heavy" \
    "($available MiB available, $VANTORO_MEMORY_RESERVE_MIB MiB kept back, peaks of $any and $heavy MiB a job," \
    "$processors processors${JOBS:+, JOBS=$JOBS})"
}

# The load average above which Ninja starts no further job (its -l): a
# quarter above this build's own jobs, so that a build alone is not held
# back, while two builds side by side, each bounded by memory as it saw it
# when it started, slow down to about one build's jobs between them instead
# of adding up.
vantoro_load_limit() {
  local processors=${VANTORO_PROCESSORS:-$(nproc)} jobs=${BUILD_JOBS:-1}
  if ((jobs < processors)); then jobs=$processors; fi
  echo $((jobs + (processors + 3) / 4))
}

# Phase times: phase_begin <name> ... phase_end; the table is printed by
# phase_report, which also names a phase that was cut short by a failure.
VANTORO_PHASES=()
VANTORO_PHASE_NAME=""
VANTORO_PHASE_START=0

phase_begin() {
  VANTORO_PHASE_NAME=$1
  VANTORO_PHASE_START=$SECONDS
  echo "==> $1"
}

phase_format() {
  local seconds=$1
  printf '%d:%02d' $((seconds / 60)) $((seconds % 60))
}

phase_end() {
  local status=${1:-}
  VANTORO_PHASES+=("$(printf '%-44s %8s%s' "$VANTORO_PHASE_NAME" \
    "$(phase_format $((SECONDS - VANTORO_PHASE_START)))" "${status:+  $status}")")
  VANTORO_PHASE_NAME=""
}

# Prints the table of phases; meant for an EXIT trap, so that a run that
# stops at a failed build still shows where its time went.
phase_report() {
  if [[ -n $VANTORO_PHASE_NAME ]]; then phase_end "(stopped)"; fi
  if ((${#VANTORO_PHASES[@]} == 0)); then return 0; fi
  echo "Phase times (minutes:seconds):"
  printf '  %s\n' "${VANTORO_PHASES[@]}"
  printf '  %-44s %8s\n' "total" "$(phase_format "$SECONDS")"
}
