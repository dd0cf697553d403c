#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it against the local
# backend stand-in (tools/devbackend), which runs while the program runs and
# holds the sample company whose accounts it prints.
# Without a display the program runs under xvfb-run.
# The build runs as many compile jobs as the memory available allows, never
# more than the processors (scripts/build-common.sh); JOBS overrides.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-common.sh

scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build}
vantoro_build_limits plain
# shellcheck disable=SC2046 # the options are words of their own
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(vantoro_build_limit_options)
cmake --build "$BUILD_DIR" --target vantoro vantoro-devbackend vantoro-devbackend-seed -j "$BUILD_JOBS"

state_dir="$BUILD_DIR/devbackend-run"
ctl=tools/devbackend/devbackend-ctl.sh
trap '"$ctl" stop "$state_dir"' EXIT
trap 'exit 130' INT TERM
"$ctl" start "$state_dir" --bin "$BUILD_DIR/tools/devbackend/vantoro-devbackend"
# A new stand-in is empty: the sample company gives every role an account to
# sign in with (printed here, kept in $state_dir/accounts).
"$ctl" seed "$state_dir" --bin "$BUILD_DIR/tools/devbackend/vantoro-devbackend-seed"
# The build settings that point the program at the running stand-in.
for name in VANTORO_BACKEND_URL VANTORO_BACKEND_PUBLISHABLE_KEY VANTORO_OPERATOR_EMAIL \
  VANTORO_MAPBOX_TILE_HOST VANTORO_MAPBOX_GEOCODING_HOST VANTORO_MAPBOX_ACCESS_TOKEN; do
  value="$(sed -n "s/^$name=//p" "$state_dir/env")"
  export "$name=$value"
done
# The legal pages the stand-in serves, and where it puts the mail it sends
# (the sign-up's codes).
export VANTORO_LEGAL_SITE_BASE_URL="${VANTORO_LEGAL_SITE_BASE_URL:-$VANTORO_BACKEND_URL/legal}"
echo "devbackend: mail sent by the stand-in lands in $(sed -n 's/^VANTORO_DEVBACKEND_MAIL_DIR=//p' "$state_dir/env")"
# Network time for attendance from the stand-in too, unless given.
export VANTORO_TIME_TRACE_BASE_URL="${VANTORO_TIME_TRACE_BASE_URL:-$VANTORO_BACKEND_URL}"
export VANTORO_TIME_API_BASE_URL="${VANTORO_TIME_API_BASE_URL:-$VANTORO_BACKEND_URL}"
# The public holiday services' fakes of the stand-in, unless given.
export VANTORO_OPEN_HOLIDAYS_BASE_URL="${VANTORO_OPEN_HOLIDAYS_BASE_URL:-$VANTORO_BACKEND_URL/openholidays}"
export VANTORO_NAGER_BASE_URL="${VANTORO_NAGER_BASE_URL:-$VANTORO_BACKEND_URL/nager}"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  xvfb-run -a -s "-screen 0 1280x800x24" "$BUILD_DIR/src/vantoro" "$@"
else
  "$BUILD_DIR/src/vantoro" "$@"
fi
