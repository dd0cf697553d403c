#!/usr/bin/env bash
# The launcher of every compile and link of the build (CMake's compiler and
# linker launchers): memory-gate.sh <MiB> <command>... runs the command once
# the machine has <MiB> of memory for it, as the job's expected peak, beside
# the other gated jobs of every build on this machine.
#
# A job that has just started holds little memory yet and will grow to its
# peak, so MemAvailable alone would let many start at once and run out
# together. Each running job is therefore registered with its expected peak
# in a folder shared by all builds of the machine, and a new job starts only
# when MemAvailable, less what the running jobs still lack of their peaks
# (expected peak less their present resident size), leaves the job's own
# peak and a reserve. The check and the registration run under one lock.
#
# A job that has waited VANTORO_MEMORY_GATE_MAX_WAIT seconds (default 600)
# starts anyway, and so does one that finds no other gated job running: then
# the memory is held by something else, and waiting would not free it.
# VANTORO_MEMORY_GATE_OFF=1 runs the command at once; VANTORO_MEMINFO and
# VANTORO_MEMORY_GATE_DIR stand in for the machine in tests.
set -uo pipefail

need=${1:-}
shift
if [[ ! $need =~ ^[0-9]+$ ]]; then
  # Not a figure: a launcher line that lost it. Better run ungated than
  # wait for ever on a number that is not one.
  echo "memory-gate.sh: \"$need\" is no number of MiB; running the job ungated" >&2
  exec "$need" "$@"
fi
meminfo=${VANTORO_MEMINFO:-/proc/meminfo}
if [[ ${VANTORO_MEMORY_GATE_OFF:-0} == 1 || ! -r $meminfo ]] || ! command -v flock >/dev/null; then
  exec "$@"
fi

gate_dir=${VANTORO_MEMORY_GATE_DIR:-/tmp/vantoro-memory-gate}
reserve=${VANTORO_MEMORY_RESERVE_MIB:-1024}
max_wait=${VANTORO_MEMORY_GATE_MAX_WAIT:-600}
mkdir -p "$gate_dir" 2>/dev/null && chmod 1777 "$gate_dir" 2>/dev/null

# Prints what the registered jobs (GATE_JOBS: "<pid>:<peak MiB> ...") still
# lack of their peaks in MiB and how many of them run, then "gone <pid>" for
# each that has ended.
outstanding() {
  ps -e -o pid=,ppid=,rss= | awk '
    { parent[$1] = $2; rss[$1] = $3 }
    END {
      # Resident size of each process tree: the launcher, the compiler
      # driver and the compiler proper.
      for (pid in parent) {
        for (p = pid; p in parent; p = parent[p]) {
          tree[p] += rss[pid]
          if (parent[p] == p) break
        }
      }
      n = split(ENVIRON["GATE_JOBS"], jobs, " ")
      lack = 0; running = 0; gone = ""
      for (i = 1; i <= n; i++) {
        split(jobs[i], job, ":")
        if (!(job[1] in parent)) { gone = gone "gone " job[1] "\n"; continue }
        running++
        have = int(tree[job[1]] / 1024)
        if (job[2] > have) lack += job[2] - have
      }
      printf "%d %d\n%s", lack, running, gone
    }'
}

registered_jobs() {
  local f jobs=""
  for f in "$gate_dir"/job.*; do
    [[ -e $f ]] || continue
    jobs+="${f##*.}:$(<"$f") "
  done
  echo "$jobs"
}

exec 9>>"$gate_dir/lock"
start=$SECONDS
while :; do
  flock 9
  GATE_JOBS=$(registered_jobs)
  export GATE_JOBS
  {
    read -r lack running
    while read -r _ pid; do rm -f "$gate_dir/job.$pid"; done
  } < <(outstanding)
  available=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' "$meminfo")
  available=${available:-$((need + reserve))}
  if ((available - lack >= need + reserve || running == 0 || SECONDS - start >= max_wait)); then
    echo "$need" >"$gate_dir/job.$$"
    flock -u 9
    break
  fi
  flock -u 9
  sleep 1
done
exec 9>&-
# The registration is named by this process, which the command replaces.
exec "$@"
