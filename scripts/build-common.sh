# Sourced by scripts/test.sh and scripts/run.sh: how many compile jobs a
# build may run, and the wall time of each phase of a run.
#
# Compile jobs are bounded by memory, not only by processors: a sanitizer
# compile of a large test needs up to 1.7 GB, and fifteen of them at once
# need about as much memory as the machine has. Two classes of job, with the
# 95th percentile of their peak resident sizes measured over clean builds of
# both kinds (scripts/README.md, "Build limits"):
#   - heavy: every test program's compiles, the sync pulls of
#     src/core/cloud and every link; they run in the Ninja job pool
#     "vantoro_heavy" (CMake's VANTORO_HEAVY_JOBS);
#   - any other compile.
# Two bounds hold:
#   1. When a build starts, it gets JOBS jobs, HEAVY_JOBS of them heavy, so
#      that JOBS * any-compile peak <= budget and HEAVY_JOBS * heavy peak <=
#      budget, where the budget is MemAvailable less a reserve for the rest
#      of the machine; never more jobs than processors. JOBS from the
#      environment overrides the number of jobs (the pool stays within it).
#   2. Every compile and link starts through scripts/memory-gate.sh with its
#      class's peak (CMake's VANTORO_JOB_MIB and VANTORO_HEAVY_JOB_MIB), which
#      holds it back while the machine, counting what the running jobs of
#      every build still lack of their peaks, has no room for it. This is
#      what keeps two builds side by side, each bounded as it saw the memory
#      when it started, from adding up to more than the machine has.

# Peak resident MiB of one job, per build kind: "<any compile> <heavy job>".
vantoro_job_peaks_mib() {
  case $1 in
    plain) echo "700 1200" ;;
    sanitize) echo "750 1450" ;;
    *) echo "vantoro_job_peaks_mib: unknown build kind $1" >&2; return 1 ;;
  esac
}

# Memory left for the rest of the machine (the desktop, the shell, Ninja).
VANTORO_MEMORY_RESERVE_MIB=${VANTORO_MEMORY_RESERVE_MIB:-1024}

# vantoro_build_limits <plain|sanitize>: sets BUILD_JOBS and HEAVY_JOBS, and
# JOB_MIB and HEAVY_JOB_MIB for the memory gate, and prints one line that
# says why. VANTORO_MEMINFO (default /proc/meminfo) and VANTORO_PROCESSORS
# (default nproc) stand in for the machine in tests.
vantoro_build_limits() {
  local kind=$1 peaks available processors budget
  peaks=$(vantoro_job_peaks_mib "$kind") || return 1
  read -r JOB_MIB HEAVY_JOB_MIB <<<"$peaks"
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
  if ((budget < JOB_MIB)); then budget=$JOB_MIB; fi
  BUILD_JOBS=$((budget / JOB_MIB))
  if ((BUILD_JOBS > processors)); then BUILD_JOBS=$processors; fi
  if [[ -n ${JOBS:-} ]]; then BUILD_JOBS=$JOBS; fi
  HEAVY_JOBS=$((budget / HEAVY_JOB_MIB))
  if ((HEAVY_JOBS < 1)); then HEAVY_JOBS=1; fi
  if ((HEAVY_JOBS > BUILD_JOBS)); then HEAVY_JOBS=$BUILD_JOBS; fi
  echo "Build limits ($kind): $BUILD_JOBS jobs, $HEAVY_JOBS of them heavy" \
    "($available MiB available, $VANTORO_MEMORY_RESERVE_MIB MiB kept back, $JOB_MIB and $HEAVY_JOB_MIB MiB a job," \
    "$processors processors${JOBS:+, JOBS=$JOBS})"
}

# The CMake options of the bounds above, after vantoro_build_limits.
vantoro_build_limit_options() {
  echo "-DVANTORO_HEAVY_JOBS=$HEAVY_JOBS -DVANTORO_JOB_MIB=$JOB_MIB -DVANTORO_HEAVY_JOB_MIB=$HEAVY_JOB_MIB"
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
