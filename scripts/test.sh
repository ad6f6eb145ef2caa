#!/usr/bin/env bash
# Runs the whole test suite: a normal build and an address/undefined-behaviour
# sanitizer build (leaks included), each with all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh tests
jobs=$(nproc 2>/dev/null || echo 2)
# A throwaway PostgreSQL cluster for the server backend's tests; without one
# those tests say so and skip.
if scripts/test-server.sh start >/dev/null; then
  trap 'scripts/test-server.sh stop' EXIT
  # Ctrl-C or a kill ends the script through its exit, so the cluster goes too.
  trap 'exit 130' INT TERM HUP
  eval "$(scripts/test-server.sh env)"
  echo "test server: $STOREDOC_TEST_SERVER"
else
  echo "test server: could not start a PostgreSQL cluster; the server tests are skipped" >&2
  unset STOREDOC_TEST_SERVER
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
(cd build && ctest --output-on-failure -j"$jobs" --timeout 600)
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSTOREDOC_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" --timeout 900)
