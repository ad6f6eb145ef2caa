#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests.
#   scripts/test-server.sh start   initdb in a temporary folder, start on 127.0.0.1 and a
#                                  free port, create the database "storedoc", print its URL
#   scripts/test-server.sh env     print the export lines for the running cluster
#                                  (STOREDOC_TEST_SERVER, PGPASSFILE)
#   scripts/test-server.sh stop    stop the cluster and remove its folder
#   scripts/test-server.sh crash   stop the server at once, as a power cut would (pg_ctl -m immediate)
#   scripts/test-server.sh restart start the crashed server again on the same port
# STOREDOC_TEST_SERVER_MAX_CONNECTIONS raises the limit of 60 connections (50 web desks need 160).
# The cluster runs as the postgres user when we are root (never as root), else as us.
# Its superuser has a random password, kept only in a .pgpass file (0600) of the
# cluster's folder; the URL carries no secret. The state lives in $STOREDOC_TEST_SERVER_STATE
# (default /tmp/storedoc-test-server.<uid>).
set -euo pipefail
state=${STOREDOC_TEST_SERVER_STATE:-/tmp/storedoc-test-server.$(id -u)}

bindir() {
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then echo "$d"; return 0; fi
  done
  command -v initdb >/dev/null 2>&1 && { dirname "$(command -v initdb)"; return 0; }
  return 1
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' 2>/dev/null \
    || echo $((20000 + RANDOM % 30000))
}

start() {
  if [ -f "$state" ]; then
    # shellcheck disable=SC1090
    . "$state"
    if [ -n "${DIR:-}" ] && [ -f "$DIR/data/postmaster.pid" ]; then
      echo "$URL"; return 0
    fi
    rm -f "$state"
  fi
  local bin
  bin=$(bindir) || { echo "test-server: PostgreSQL's server programs are not installed (Debian package postgresql)" >&2; return 1; }
  if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "test-server: running as root and there is no postgres user to run the cluster" >&2; return 1
  fi
  local dir
  dir=$(mktemp -d /tmp/storedoc-pg.XXXXXX)
  chmod 0711 "$dir"
  mkdir "$dir/data" "$dir/run"
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir/data" "$dir/run"; fi
  chmod 0700 "$dir/data"
  local password
  password=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
  local pwfile="$dir/run/pw"
  (umask 077; printf '%s\n' "$password" >"$pwfile")
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$pwfile"; fi
  local user=postgres
  [ "$(id -u)" -eq 0 ] || user=$(id -un)
  if ! as_owner "$bin/initdb" -D "$dir/data" -U "$user" --pwfile="$pwfile" -A scram-sha-256 \
      -E UTF8 --locale=C >"$dir/initdb.log" 2>&1; then
    echo "test-server: initdb failed:" >&2; cat "$dir/initdb.log" >&2; rm -rf "$dir"; return 1
  fi
  rm -f "$pwfile"
  local port tries=0
  while :; do
    port=$(free_port)
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/run/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $port -c unix_socket_directories=$dir/run -c fsync=off -c max_connections=${STOREDOC_TEST_SERVER_MAX_CONNECTIONS:-60}" \
        start >/dev/null 2>&1; then
      break
    fi
    tries=$((tries + 1))
    if [ $tries -ge 5 ]; then
      echo "test-server: the server did not start:" >&2; cat "$dir/run/server.log" >&2 || true
      rm -rf "$dir"; return 1
    fi
  done
  (umask 077; printf '127.0.0.1:%s:*:%s:%s\n' "$port" "$user" "$password" >"$dir/pgpass")
  local url="postgresql://$user@127.0.0.1:$port/storedoc"
  if ! PGPASSFILE="$dir/pgpass" "$bin/psql" -q -X -v ON_ERROR_STOP=1 \
      "postgresql://$user@127.0.0.1:$port/postgres" -c 'CREATE DATABASE storedoc' >/dev/null 2>&1 \
      && ! PGPASSFILE="$dir/pgpass" "$bin/createdb" -h 127.0.0.1 -p "$port" -U "$user" storedoc 2>/dev/null; then
    echo "test-server: could not create the database storedoc" >&2
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"; return 1
  fi
  (umask 077; printf 'DIR=%q\nPORT=%q\nURL=%q\nBIN=%q\n' "$dir" "$port" "$url" "$bin" >"$state")
  echo "$url"
}

stop() {
  [ -f "$state" ] || return 0
  # shellcheck disable=SC1090
  . "$state"
  if [ -n "${DIR:-}" ] && [ -d "$DIR/data" ]; then
    as_owner "$BIN/pg_ctl" -D "$DIR/data" -m fast -w stop >/dev/null 2>&1 \
      || as_owner "$BIN/pg_ctl" -D "$DIR/data" -m immediate stop >/dev/null 2>&1 || true
    case "$DIR" in /tmp/storedoc-pg.*) rm -rf "$DIR" ;; esac
  fi
  rm -f "$state"
}

crash() {
  [ -f "$state" ] || { echo "test-server: not running" >&2; return 1; }
  # shellcheck disable=SC1090
  . "$state"
  as_owner "$BIN/pg_ctl" -D "$DIR/data" -m immediate -w stop >/dev/null
}

restart() {
  [ -f "$state" ] || { echo "test-server: not running" >&2; return 1; }
  # shellcheck disable=SC1090
  . "$state"
  as_owner "$BIN/pg_ctl" -D "$DIR/data" -l "$DIR/run/server.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $PORT -c unix_socket_directories=$DIR/run -c fsync=off -c max_connections=${STOREDOC_TEST_SERVER_MAX_CONNECTIONS:-60}" \
    start >/dev/null
}

env_lines() {
  [ -f "$state" ] || { echo "test-server: not running" >&2; return 1; }
  # shellcheck disable=SC1090
  . "$state"
  printf 'export STOREDOC_TEST_SERVER=%q\nexport PGPASSFILE=%q\n' "$URL" "$DIR/pgpass"
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  env) env_lines ;;
  crash) crash ;;
  restart) restart ;;
  *) echo "usage: $0 start|stop|env|crash|restart" >&2; exit 2 ;;
esac
