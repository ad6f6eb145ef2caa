#!/usr/bin/env bash
# Kills a tour (the stock tour unless TOUR names another) COUNT times (SIGKILL at a random moment of a run on the
# virtual clock), each time on a fresh copy of one demo installation, and checks
# every table afterwards: SQLite's integrity check of each table file and the
# ledger check (storedoc-table check). Prints each inconsistent state and the
# figure; exits 1 when there was one.
#   [TOUR=maintenance] scripts/kill-test.sh COUNT [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:?usage: scripts/kill-test.sh COUNT [JOBS]}
jobs=${2:-$(nproc 2>/dev/null || echo 2)}
if [ ! -x build/bin/storedoc ] || [ ! -x build/bin/storedoc-table ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$jobs" >/dev/null
fi
bin=$(pwd)/build/bin
work=$(mktemp -d /tmp/storedoc-kill-XXXXXX)
trap 'rm -rf "$work"' EXIT
tour=${TOUR:-stock}
"$bin/storedoc-install" "$work/pristine" --tour "$tour" >/dev/null
# The help, calculator and calendar keys of a tour that has them.
extra=()
[ -e "$work/pristine/OPERATOR.TUR" ] && extra=(--operator-keys OPERATOR.TUR)

run_tour() {
  (cd "$1" && "$bin/storedoc" --headless --virtual-clock --date 2026-12-22 --stop-after-script "${extra[@]}" >/dev/null 2>&1)
}

# What is wrong with an installation, or nothing.
fault_of() {
  local dir=$1 f result
  for f in "$dir"/*.DB "$dir"/*/*.DB; do
    [ -e "$f" ] || continue
    result=$(sqlite3 "$f" "PRAGMA integrity_check" 2>&1 || true)
    if [ "$result" != "ok" ]; then
      echo "$f: $result"
      return
    fi
  done
  if ! result=$("$bin/storedoc-table" check "$dir" 2026-12-22 2>&1); then
    echo "ledger: $result"
  fi
}

# The length of a whole tour here, in microseconds: the kills fall anywhere in it.
cp -a "$work/pristine" "$work/whole"
start=$(date +%s%N)
run_tour "$work/whole"
tour_us=$(( ($(date +%s%N) - start) / 1000 ))
whole_fault=$(fault_of "$work/whole")
if [ -n "$whole_fault" ]; then
  echo "the uninterrupted tour already fails: $whole_fault"
  exit 1
fi

kill_once() {
  local n=$1 dir="$work/run$1" pid delay fault
  rm -rf "$dir"
  cp -a "$work/pristine" "$dir"
  delay=$(( (RANDOM * 32768 + RANDOM) % (tour_us + 1) ))
  # The program itself is the background job, so that the kill reaches it.
  (cd "$dir" && exec "$bin/storedoc" --headless --virtual-clock --date 2026-12-22 --stop-after-script $extra_args >/dev/null 2>&1) &
  pid=$!
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  fault=$(fault_of "$dir")
  if [ -n "$fault" ]; then
    printf 'BAD kill %d at %d us: %s\n' "$n" "$delay" "$fault"
  else
    printf 'ok\n'
  fi
  rm -rf "$dir" || true
}
export -f kill_once fault_of run_tour
extra_args="${extra[*]}"
export bin work tour_us extra_args

results=$(seq 1 "$count" | xargs -P "$jobs" -I{} bash -c 'kill_once {}' || true)
bad=$(grep -c '^BAD' <<<"$results" || true)
grep '^BAD' <<<"$results" || true
echo "kill test: $bad inconsistent states of $count kills of the $tour tour (tour ${tour_us} us)"
[ "$bad" -eq 0 ]
