#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test through ctest,
# in two builds with build directories of their own:
#   1. $BUILD_DIR (default build): compiler warnings are errors; the program,
#      the tools and benchmarks, and only the tests that the sanitizer build
#      leaves out: the render tests and those it skips (tests/CMakeLists.txt);
#   2. $SANITIZE_BUILD_DIR (default build-sanitize): AddressSanitizer with
#      LeakSanitizer and UndefinedBehaviorSanitizer; any finding fails its
#      test. Every other test runs here, except those listed in its
#      sanitizer-skip.txt (each call site in tests/ says why).
# The sanitizer build compiles while the plain build's tests run (at a
# lower priority); its tests run after them. Both suites run even when the
# first fails. A failed test runs once more,
# and one that passes then is named at the end. Exits non-zero when a build
# fails or a test fails both times. Each build runs as many compile jobs as
# the memory available when it starts allows, never more than the processors
# (scripts/build-common.sh); JOBS, when set, is the number of compile and
# test jobs instead. The wall time of each phase is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-common.sh
trap phase_report EXIT

phase_begin "install"
scripts/install-deps.sh
phase_end

BUILD_DIR=${BUILD_DIR:-build}
SANITIZE_BUILD_DIR=${SANITIZE_BUILD_DIR:-build-sanitize}

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

failed=()
retried=()

# Runs a build's tests. A test that fails runs once more (the window and
# stand-in tests wait on a machine that runs every test at once, and a wait
# can run out); one that passes only then is named at the end, so that a
# flaky test stays in sight.
run_ctest() {
  local dir=$1
  shift
  local log="$dir/Testing/ctest-output.log"
  mkdir -p "$dir/Testing"
  local status=0
  ctest --test-dir "$dir" --output-on-failure -j "$BUILD_JOBS" --timeout 600 --repeat until-pass:2 "$@" 2>&1 \
    | tee "$log" || status=$?
  local name
  while read -r name; do
    if ! cut -d: -f2- "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | grep -qxF "$name"; then
      retried+=("$dir: $name")
    fi
  done < <(sed -n 's/^.*Test *#[0-9]*: \([^ ]*\) .*\*\*\*\(Failed\|Timeout\|Exception\).*$/\1/p' "$log" | sort -u)
  return "$status"
}

# build <dir> <plain|sanitize> <cmake options>...: configures and builds one
# build within the memory bound, timing each phase.
build() {
  local dir=$1 kind=$2
  shift 2
  vantoro_build_limits "$kind"
  phase_begin "configure $dir"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORO_WERROR=ON \
    $(vantoro_build_limit_options) "$@"
  phase_end
  phase_begin "build $dir ($BUILD_JOBS jobs, $HEAVY_JOBS heavy)"
  cmake --build "$dir" -j "$BUILD_JOBS"
  phase_end
}

# Line tables only (-g1): enough for the file and line of a crash or a
# sanitizer report, and much cheaper to compile than full debug info.
build "$BUILD_DIR" plain -DVANTORO_SANITIZE=OFF -DVANTORO_UNSANITIZED_TESTS_ONLY=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
# The sanitizer build compiles while the plain build's tests run, at a lower
# priority: the tests mostly wait on windows, timers and the stand-in, and
# keep the processors they ask for; the compiles take the rest, and the
# memory gate keeps both within the machine. Its output goes to a log,
# printed when it fails (its last lines when it succeeds); its phases join
# the table at the end, after "rest of build", the time it still took once
# the tests were done.
sanitize_log=$(mktemp "${TMPDIR:-/tmp}/vantoro-sanitize-build.XXXXXX")
sanitize_phases=$(mktemp "${TMPDIR:-/tmp}/vantoro-sanitize-phases.XXXXXX")
(
  trap 'if [[ -n $VANTORO_PHASE_NAME ]]; then phase_end "(stopped)"; fi
        if ((${#VANTORO_PHASES[@]} > 0)); then printf "%s\n" "${VANTORO_PHASES[@]}" >"$sanitize_phases"; fi' EXIT
  renice -n 10 -p "$BASHPID" >/dev/null
  VANTORO_PHASES=()
  # Warnings are errors here too: most tests are compiled in this build
  # only. -O1, the usual level for sanitizer runs, compiles in about half
  # the time of -O2 (the tests themselves: -O0, tests/CMakeLists.txt).
  build "$SANITIZE_BUILD_DIR" sanitize -DVANTORO_SANITIZE=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
) >"$sanitize_log" 2>&1 &
sanitize_build=$!

phase_begin "tests $BUILD_DIR"
status=""
run_ctest "$BUILD_DIR" || { failed+=("tests of $BUILD_DIR"); status="(failed)"; }
phase_end "$status"

phase_begin "rest of build $SANITIZE_BUILD_DIR"
sanitize_status=0
wait "$sanitize_build" || sanitize_status=$?
phase_end
while IFS= read -r line; do VANTORO_PHASES+=("$line"); done <"$sanitize_phases"
rm -f "$sanitize_phases"
if ((sanitize_status != 0)); then
  cat "$sanitize_log"
  failed+=("build of $SANITIZE_BUILD_DIR")
else
  tail -n 3 "$sanitize_log"
fi
rm -f "$sanitize_log"

if ((sanitize_status == 0)); then
  vantoro_build_limits sanitize
  skip=()
  while read -r name; do
    if [[ -n $name ]]; then
      skip+=("$(printf '%s' "$name" | sed 's/[][\\.^$*+?(){}|]/\\&/g')")
    fi
  done <"$SANITIZE_BUILD_DIR/sanitizer-skip.txt"
  exclude=()
  if ((${#skip[@]} > 0)); then
    exclude=(-E "^($(IFS='|'; echo "${skip[*]}"))\$")
    echo "Sanitizer build: skipping $(tr '\n' ' ' <"$SANITIZE_BUILD_DIR/sanitizer-skip.txt")"
  fi
  phase_begin "tests $SANITIZE_BUILD_DIR"
  status=""
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
  LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan-suppressions.txt} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
    run_ctest "$SANITIZE_BUILD_DIR" "${exclude[@]}" || { failed+=("tests of $SANITIZE_BUILD_DIR"); status="(failed)"; }
  phase_end "$status"
fi

if ((${#retried[@]} > 0)); then
  echo "Passed only when run a second time:" >&2
  printf '  %s\n' "${retried[@]}" >&2
fi
if ((${#failed[@]} > 0)); then
  # The names again at the very end, where a log cut to its last lines still
  # shows them.
  for dir in "$BUILD_DIR" "$SANITIZE_BUILD_DIR"; do
    if [[ " ${failed[*]} " == *" tests of $dir "* && -s $dir/Testing/Temporary/LastTestsFailed.log ]]; then
      echo "Failed in $dir:" >&2
      sed 's/^/  /' "$dir/Testing/Temporary/LastTestsFailed.log" >&2
    fi
  done
  echo "FAILED: ${failed[*]}" >&2
  exit 1
fi
