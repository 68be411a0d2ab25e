#!/usr/bin/env bash
# Build the fuzzing variant of verit and run one AFL++ campaign on it.
#   tests/fuzz/run.sh SECONDS [OUTPUT_DIR]
# Prints the executions, corpus entries, crashes and hangs, and exits 1 when
# any crash or hang was found. Needs no terminal and no standard input.
# FUZZ_JOBS=N runs N fuzzer instances in parallel (default 1); FUZZ_BUILD
# names the build directory (default build/fuzz).
# SPDX-License-Identifier: ISC
set -euo pipefail

seconds=${1:?usage: run.sh SECONDS [OUTPUT_DIR]}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${FUZZ_BUILD:-"$root/build/fuzz"}
out=${2:-"$root/build/fuzz-out"}

# The instrumented build lives apart from every preset's build, made by
# the presets' generator unless the caller names another.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=afl-clang-fast++ >/dev/null
cmake --build "$build" >/dev/null
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)

# No terminal in CI, no say over the machine's CPU governor, affinity or
# core handling; none of that matters for finding faults.
export AFL_NO_UI=1
export AFL_SKIP_CPUFREQ=1
export AFL_NO_AFFINITY=1
export AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
export AFL_QUIET=1
# A sanitizer report must end the child by a signal for the fuzzer to see
# it; these are the settings AFL++ wants when they are given.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1:symbolize=0
# Fuzzed file names are looked up relative to a scratch directory, which
# holds one file of each kind the seeds name, "run.exe" for the lookup
# behind -x among them.
cd "$out"
: >file
printf x >run.exe
chmod +x run.exe
mkdir dir
ln -s file link
mkfifo fifo

# FUZZ_JOBS instances share the campaign: one main, the rest secondaries.
jobs=${FUZZ_JOBS:-1}
pids=()
for ((i = 0; i < jobs; i++)); do
    role=(-S "s$i")
    [ "$i" -eq 0 ] && role=(-M main)
    afl-fuzz -i "$here/seeds" -o "$out/findings" -x "$here/verit.dict" \
        "${role[@]}" -m none -t 1000 -V "$seconds" -- "$build/verit_fuzz" \
        </dev/null >"$out/afl-$i.log" 2>&1 &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
done
[ "$failed" -eq 0 ] || { tail -n 30 "$out"/afl-*.log >&2; exit 2; }

# Executions are summed over the instances; the instances share their
# finds, so the corpus and the edges are those of the one that has most.
stats() { cat "$out"/findings/*/fuzzer_stats; }
total() { stats | awk -v k="$1" '$1 == k { s += $3 } END { print s + 0 }'; }
most() { stats | awk -v k="$1" '$1 == k && $3 > m { m = $3 } END { print m + 0 }'; }
count() { find "$out"/findings/*/"$1" -type f -name 'id:*' | wc -l; }
crashes=$(count crashes)
hangs=$(count hangs)
echo "instances: $jobs, $seconds s each"
echo "executions: $(total execs_done)"
echo "corpus entries (paths): $(most corpus_count)"
echo "edges found: $(most edges_found) of $(most total_edges)"
echo "crashes: $crashes"
echo "hangs: $hangs"
[ "$crashes" -eq 0 ] && [ "$hangs" -eq 0 ] || {
    echo "findings in $out/findings/*/{crashes,hangs}" >&2
    exit 1
}
