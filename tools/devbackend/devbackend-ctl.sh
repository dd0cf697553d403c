#!/usr/bin/env bash
# Starts and stops the local backend stand-in: a throw-away PostgreSQL 15
# cluster on a free loopback port plus the vantoro-devbackend server on
# another free loopback port. Everything the run needs lives in <state-dir>;
# <state-dir>/env tells clients where to find it (see README.md).
#
#   devbackend-ctl.sh start <state-dir> [--control] [--bin <server binary>]
#   devbackend-ctl.sh stop  <state-dir>
#   devbackend-ctl.sh seed  <state-dir> [--bin <seed binary>]
#
# seed writes the sample company for local tries into the running stand-in
# (vantoro-devbackend-seed, tools/devbackend/seed): an office, two technicians,
# clients (one with a portal sign-in), interventions, articles with stock and
# a campaign of each kind. It prints the accounts and keeps them in
# <state-dir>/accounts; a stand-in that already holds the company is left as
# it is. The seed binary defaults to
# build/tools/devbackend/vantoro-devbackend-seed (VANTORO_DEVBACKEND_SEED_BIN).
#
# --control enables the test-only control endpoint (fault injection, request
# log, reset, clock). Settings read from the environment when set:
# VANTORO_BACKEND_PUBLISHABLE_KEY, VANTORO_OPERATOR_EMAIL,
# VANTORO_DEVBACKEND_OPERATOR_PASSWORD, VANTORO_DEVBACKEND_SIGNING_KEY (a
# random key per start otherwise), VANTORO_MAPBOX_ACCESS_TOKEN (the token the
# tile path accepts; the build's dummy otherwise), VANTORO_DEVBACKEND_BIN.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
pg_bin=/usr/lib/postgresql/15/bin

die() { echo "devbackend-ctl: $*" >&2; exit 1; }

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}

random_hex() { python3 -c 'import secrets; print(secrets.token_hex(24))'; }

# PostgreSQL refuses to run as root: as root its commands run as "postgres".
as_pg() {
  if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

env_value() { sed -n "s/^$1=//p" "$2/env" 2>/dev/null | head -n 1; }

stop_stand_in() {
  local state="$1"
  [[ -f "$state/env" ]] || return 0
  local pid pgdir
  pid="$(env_value VANTORO_DEVBACKEND_PID "$state")"
  pgdir="$(env_value VANTORO_DEVBACKEND_PGDIR "$state")"
  if [[ -n "$pid" ]] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  if [[ -n "$pgdir" && -d "$pgdir" ]]; then
    as_pg "$pg_bin/pg_ctl" -D "$pgdir/data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$pgdir"
  fi
  rm -rf "$state/files" "$state/mail" "$state/pgpass" "$state/ready" "$state/accounts"
  rm -f "$state/env"
}

start_cluster() {
  local pgdir="$1" state="$2" owner_password="$3"
  as_pg "$pg_bin/initdb" -D "$pgdir/data" -U postgres -E UTF8 --no-locale -N \
    --auth-local=trust --auth-host=scram-sha-256 >"$state/initdb.log" 2>&1 \
    || die "initdb failed (see $state/initdb.log)"
  local port attempt
  for attempt in 1 2 3 4 5; do
    port="$(free_port)"
    if as_pg "$pg_bin/pg_ctl" -D "$pgdir/data" -l "$pgdir/postgres.log" -w -t 30 \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $pgdir -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
         start >/dev/null 2>&1; then
      pg_port="$port"
      break
    fi
    [[ $attempt -eq 5 ]] && { cp "$pgdir/postgres.log" "$state/postgres.log" 2>/dev/null || true; die "PostgreSQL did not start (see $state/postgres.log)"; }
  done
  as_pg "$pg_bin/psql" -X -q -h "$pgdir" -p "$pg_port" -U postgres -d postgres -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE devbackend_api NOLOGIN" \
    -c "CREATE ROLE devbackend_client NOLOGIN" \
    -c "CREATE ROLE devbackend_technician NOLOGIN" \
    -c "CREATE ROLE devbackend_owner LOGIN PASSWORD '$owner_password'" \
    -c "GRANT devbackend_api, devbackend_client, devbackend_technician TO devbackend_owner" \
    -c "CREATE DATABASE vantoro OWNER devbackend_owner" >/dev/null
  as_pg "$pg_bin/psql" -X -q -h "$pgdir" -p "$pg_port" -U devbackend_owner -d vantoro \
    -v ON_ERROR_STOP=1 <"$here/schema.sql" >"$state/schema.log" 2>&1 \
    || die "loading schema.sql failed (see $state/schema.log)"
}

start_stand_in() {
  local state="$1"; shift
  local control=0 bin="${VANTORO_DEVBACKEND_BIN:-$here/../../build/tools/devbackend/vantoro-devbackend}"
  while (($#)); do
    case "$1" in
      --control) control=1 ;;
      --bin) shift; bin="$1" ;;
      *) die "unknown option $1" ;;
    esac
    shift
  done
  [[ -x "$bin" ]] || die "server binary not found: $bin (build the target vantoro-devbackend)"
  [[ -x "$pg_bin/initdb" ]] || die "PostgreSQL 15 is not installed (scripts/install-deps.sh)"

  mkdir -p "$state"
  state="$(cd "$state" && pwd)"
  stop_stand_in "$state" # leftovers of a run that was not stopped
  umask 077

  local pgdir owner_password
  pgdir="$(mktemp -d /tmp/vantoro-devbackend-pg.XXXXXX)"
  [[ $(id -u) -eq 0 ]] && chown postgres:postgres "$pgdir"
  owner_password="$(random_hex)"
  pg_port=""
  # Recorded first so that stop can clean up a half-started run.
  echo "VANTORO_DEVBACKEND_PGDIR=$pgdir" >"$state/env"
  trap 'stop_stand_in "$state"' EXIT
  start_cluster "$pgdir" "$state" "$owner_password"
  echo "127.0.0.1:$pg_port:vantoro:devbackend_owner:$owner_password" >"$state/pgpass"

  local publishable_key="${VANTORO_BACKEND_PUBLISHABLE_KEY:-dev-publishable-key}"
  local operator_email="${VANTORO_OPERATOR_EMAIL:-operator@vantoro.local}"
  local operator_password="${VANTORO_DEVBACKEND_OPERATOR_PASSWORD:-dev-operator-password}"
  local signing_key="${VANTORO_DEVBACKEND_SIGNING_KEY:-$(random_hex)}"
  local map_token="${VANTORO_MAPBOX_ACCESS_TOKEN:-pk.dmFudG9yby1kZXZiYWNrZW5kLW1hcC10aWxlLXRva2VuLWxvY2FsLXJ1bnMAAAAAAAA.ZHVtbXktbG9jYWwtdG9rZW}"
  local args=(--port 0 --ready-file "$state/ready" --data-dir "$state/files" --mail-dir "$state/mail"
              --db "host=127.0.0.1 port=$pg_port dbname=vantoro user=devbackend_owner")
  ((control)) && args+=(--enable-control)
  rm -f "$state/ready"
  mkdir -p "$state/files" "$state/mail"
  PGPASSFILE="$state/pgpass" \
  VANTORO_BACKEND_PUBLISHABLE_KEY="$publishable_key" \
  VANTORO_OPERATOR_EMAIL="$operator_email" \
  VANTORO_DEVBACKEND_OPERATOR_PASSWORD="$operator_password" \
  VANTORO_DEVBACKEND_SIGNING_KEY="$signing_key" \
  VANTORO_MAPBOX_ACCESS_TOKEN="$map_token" \
    setsid "$bin" "${args[@]}" </dev/null >"$state/server.log" 2>&1 &
  local pid=$!
  echo "VANTORO_DEVBACKEND_PID=$pid" >>"$state/env"

  for _ in $(seq 300); do
    [[ -s "$state/ready" ]] && break
    kill -0 "$pid" 2>/dev/null || die "server exited during start-up (see $state/server.log)"
    sleep 0.1
  done
  [[ -s "$state/ready" ]] || die "server not ready after 30 s (see $state/server.log)"
  local port
  port="$(cat "$state/ready")"
  python3 - "$port" <<'PY' || die "health check failed (see $state/server.log)"
import sys, urllib.request
with urllib.request.urlopen(f"http://127.0.0.1:{sys.argv[1]}/health", timeout=10) as r:
    sys.exit(0 if r.status == 200 else 1)
PY

  cat >>"$state/env" <<EOF
VANTORO_BACKEND_URL=http://127.0.0.1:$port
VANTORO_BACKEND_PUBLISHABLE_KEY=$publishable_key
VANTORO_MAPBOX_TILE_HOST=http://127.0.0.1:$port
VANTORO_MAPBOX_GEOCODING_HOST=http://127.0.0.1:$port
VANTORO_MAPBOX_ACCESS_TOKEN=$map_token
VANTORO_OPERATOR_EMAIL=$operator_email
VANTORO_DEVBACKEND_OPERATOR_PASSWORD=$operator_password
VANTORO_DEVBACKEND_PORT=$port
VANTORO_DEVBACKEND_PG_PORT=$pg_port
VANTORO_DEVBACKEND_PGPASSFILE=$state/pgpass
VANTORO_DEVBACKEND_DATA_DIR=$state/files
VANTORO_DEVBACKEND_MAIL_DIR=$state/mail
VANTORO_DEVBACKEND_CONTROL=$control
EOF
  trap - EXIT
  echo "devbackend: http://127.0.0.1:$port (PostgreSQL on 127.0.0.1:$pg_port)"
}

seed_stand_in() {
  local state="$1"; shift
  local bin="${VANTORO_DEVBACKEND_SEED_BIN:-$here/../../build/tools/devbackend/vantoro-devbackend-seed}"
  while (($#)); do
    case "$1" in
      --bin) shift; bin="$1" ;;
      *) die "unknown option $1" ;;
    esac
    shift
  done
  [[ -x "$bin" ]] || die "seed binary not found: $bin (build the target vantoro-devbackend-seed)"
  [[ -d "$state" ]] || die "no stand-in in $state (start it first)"
  state="$(cd "$state" && pwd)"
  local url
  url="$(env_value VANTORO_BACKEND_URL "$state")"
  [[ -n "$url" ]] || die "no running stand-in in $state (start it first)"
  # The operator's password reaches the seed through its environment, never
  # its command line.
  VANTORO_BACKEND_URL="$url" \
  VANTORO_BACKEND_PUBLISHABLE_KEY="$(env_value VANTORO_BACKEND_PUBLISHABLE_KEY "$state")" \
  VANTORO_OPERATOR_EMAIL="$(env_value VANTORO_OPERATOR_EMAIL "$state")" \
  VANTORO_DEVBACKEND_OPERATOR_PASSWORD="$(env_value VANTORO_DEVBACKEND_OPERATOR_PASSWORD "$state")" \
    "$bin" "$state/accounts"
}

case "${1:-}" in
  start) [[ $# -ge 2 ]] || die "usage: $0 start <state-dir> [--control] [--bin <path>]"; start_stand_in "${@:2}" ;;
  stop) [[ $# -eq 2 ]] || die "usage: $0 stop <state-dir>"; stop_stand_in "$(cd "$2" 2>/dev/null && pwd || echo "$2")" ;;
  seed) [[ $# -ge 2 ]] || die "usage: $0 seed <state-dir> [--bin <path>]"; seed_stand_in "${@:2}" ;;
  *) die "usage: $0 start|stop|seed <state-dir>" ;;
esac
