#!/usr/bin/env bash
# Coverage-guided fuzzing of one target with AFL++, in the sanitizer build.
#
#   scripts/fuzz.sh [--build-dir DIR] [--quiet] [--seeds N] [--update-corpus] [--expect-crash] TARGET SECONDS
#
# Starts from the seeds in fuzz/corpus/TARGET, fuzzes for SECONDS and prints one
# line of figures (executions, time, corpus, crashes, hangs). A crash fails the
# run: its input is listed and replayed once with a symbolised report.
# --update-corpus minimises what the run found (afl-cmin) and writes the small
# inputs back to fuzz/corpus/TARGET as found-*, beside the hand-written seeds,
# to be committed.
# --seeds N starts from the hand-written seeds and N of the earlier finds only,
# for runs of seconds (the suite's) that should not spend them on the corpus.
# --expect-crash turns it round: the run succeeds when it found a crash, and
# stops at the first one (the check that the fuzzing is coverage-guided).
# The build directory defaults to build-sanitize, configured and built as needed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-sanitize"
quiet=0
update=0
seeds=
expect_crash=0
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build-dir) build=$2; shift 2 ;;
    --quiet) quiet=1; shift ;;
    --update-corpus) update=1; shift ;;
    --seeds) seeds=$2; shift 2 ;;
    --expect-crash) expect_crash=1; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) args+=("$1"); shift ;;
  esac
done
if [ ${#args[@]} -ne 2 ]; then
  echo "usage: scripts/fuzz.sh [--build-dir DIR] [--quiet] [--seeds N] [--update-corpus] [--expect-crash] TARGET SECONDS" >&2
  exit 2
fi
target=${args[0]}
seconds=${args[1]}
corpus="$root/fuzz/corpus/$target"
bin="$build/bin/$target"

if [ ! -d "$corpus" ] || [ -z "$(ls -A "$corpus")" ]; then
  echo "fuzz.sh: no seeds in $corpus" >&2
  exit 2
fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DSTOREDOC_SANITIZE=ON >/dev/null
fi
if [ "$quiet" -eq 0 ]; then
  cmake --build "$build" --target "$target" -j"$(nproc 2>/dev/null || echo 2)" >/dev/null
fi
[ -x "$bin" ] || { echo "fuzz.sh: $bin was not built" >&2; exit 2; }

out="$build/fuzz-out/$target"
rm -rf "$out"
mkdir -p "$out"

# The targets' own files go into one folder of this run (in memory where the
# host has /dev/shm), removed at the end. afl-fuzz runs in a process group of
# its own, ended as a whole at the end; its fork server isolates itself in a
# session of its own, so every process that carries this run's folder in its
# environment is ended too (a target stopped in its persistent loop ignores
# the polite signal it gets when afl-fuzz leaves).
scratch=$(mktemp -d /dev/shm/storedoc-fuzz.XXXXXX 2>/dev/null || mktemp -d "${TMPDIR:-/tmp}/storedoc-fuzz.XXXXXX")
export STOREDOC_FUZZ_DIR="$scratch"
group=
end_run() {
  if [ -n "$group" ]; then kill -KILL -- "-$group" 2>/dev/null || true; group=; fi
  local p v vars
  for p in /proc/[0-9]*; do
    [ "${p#/proc/}" != "$$" ] || continue
    # Read with builtins only: a program started here would carry the variable itself.
    mapfile -d '' -t vars 2>/dev/null <"$p/environ" || continue
    for v in "${vars[@]}"; do
      if [ "$v" = "STOREDOC_FUZZ_DIR=$scratch" ]; then
        kill -KILL "${p#/proc/}" 2>/dev/null || true
        break
      fi
    done
  done
  rm -rf "$scratch"
}
trap end_run EXIT
trap 'exit 130' INT TERM HUP
# Runs a command in a process group of its own and waits for it; the group is
# ended afterwards, whatever is left of it.
in_group() {
  setsid "$@" &
  group=$!
  local rc=0
  wait "$group" || rc=$?
  kill -KILL -- "-$group" 2>/dev/null || true
  group=
  return $rc
}

# AFL++ wants the sanitizers to abort on the first error and leave symbols to it;
# leaks are not faults of a single input in a persistent run. No allocation
# stacks are kept while fuzzing (AFL++'s own default): the replay of a crash
# below reports with them.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1:malloc_context_size=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0
# afl-fuzz's own LSAN_OPTIONS, which ASan reads too, asks for the slow unwinder
# at every malloc and free: through libc's frames that took most of the time
# of the targets that open files.
export LSAN_OPTIONS=symbolize=0:fast_unwind_on_malloc=1
export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
export AFL_SUPPRESS_ERROR_WARNINGS=1 AFL_NO_WARN_INSTABILITY=1
# The comparison log is taken for new finds only, and seeds are calibrated briefly:
# a run of seconds should not spend them all on the corpus it starts from.
export AFL_CMPLOG_ONLY_NEW=1 AFL_FAST_CAL=1

input="$corpus"
if [ -n "$seeds" ]; then
  input="$out/seeds"
  mkdir -p "$input"
  find "$corpus" -maxdepth 1 -type f ! -name 'found-*' -exec cp {} "$input" \;
  # No head in a pipe here: under pipefail its early exit would end the script.
  mapfile -t found < <(find "$corpus" -maxdepth 1 -type f -name 'found-*' | sort)
  for f in "${found[@]:0:$seeds}"; do cp "$f" "$input"; done
fi

log="$out/afl.log"
[ "$expect_crash" -eq 0 ] || export AFL_BENCH_UNTIL_CRASH=1
status=0
# -c 0: the same binary feeds the comparison log (it carries trace-cmp).
# The fork server puts the target in a session of its own, and a target
# stopped between two inputs may outlive it: where a PID namespace can be made,
# afl-fuzz is its first process, and the kernel ends every process of the
# namespace with it. Targets that make files take TMPDIR, the run's folder.
own_pids=()
if unshare -rpf --kill-child true 2>/dev/null; then own_pids=(unshare -rpf --kill-child); fi
TMPDIR="$scratch" in_group "${own_pids[@]}" afl-fuzz -V "$seconds" -m none -t 5000 -c 0 -i "$input" -o "$out/run" -- "$bin" >"$log" 2>&1 || status=$?
stats="$out/run/default/fuzzer_stats"
if [ ! -f "$stats" ]; then
  tail -n 30 "$log" >&2
  echo "fuzz.sh: $target: afl-fuzz did not start (status $status)" >&2
  exit 1
fi
[ "$quiet" -eq 1 ] || tail -n 5 "$log"

stat() { awk -F' *: *' -v k="$1" '$1 == k { print $2 }' "$stats"; }
crashes=$(find "$out/run/default/crashes" -name 'id:*' 2>/dev/null | sort)
hangs=$(find "$out/run/default/hangs" -name 'id:*' 2>/dev/null | sort)
ncrash=$(printf '%s' "$crashes" | grep -c . || true)
nhang=$(printf '%s' "$hangs" | grep -c . || true)
echo "$target: $(stat execs_done) executions in $(stat run_time) s ($(stat execs_per_sec)/s)," \
  "corpus $(stat corpus_count), edges $(stat bitmap_cvg), crashes $ncrash, hangs $nhang"

if [ "$expect_crash" -eq 1 ]; then
  if [ "$ncrash" -gt 0 ]; then
    echo "$target: crashed as it should, after $(stat execs_done) executions"
    exit 0
  fi
  echo "$target: no crash in $seconds s: the fuzzing is not guided by coverage" >&2
  exit 1
fi
if [ "$nhang" -gt 0 ]; then
  echo "inputs that ran over 5 s:"
  printf '  %s\n' $hangs
fi
if [ "$ncrash" -gt 0 ]; then
  echo "crashing inputs:"
  printf '  %s\n' $crashes
  first=${crashes%%$'\n'*}
  ASAN_OPTIONS=detect_leaks=0:symbolize=1 UBSAN_OPTIONS=print_stacktrace=1:symbolize=1 "$bin" "$first" 2>&1 |
    tail -n 40 || true
  exit 1
fi

if [ "$update" -eq 1 ]; then
  minimised="$out/minimised"
  TMPDIR="$scratch" in_group "${own_pids[@]}" afl-cmin -m none -t 5000 -i "$out/run/default/queue" -o "$minimised" -- "$bin" >"$out/cmin.log" 2>&1
  # The hand-written seeds stay; the finds of earlier runs give way to this one's,
  # those of 2 KB at most, which keeps the tree small.
  rm -f "$corpus"/found-*
  find "$minimised" -type f -size -2049c | while read -r f; do
    cp "$f" "$corpus/found-$(sha1sum "$f" | cut -c1-12)"
  done
  echo "$target: corpus now $(ls "$corpus" | wc -l) inputs, $(cat "$corpus"/* | wc -c) bytes, in fuzz/corpus/$target"
fi
