#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each for the given number of seconds, starting from the checked-in
# corpus in fuzz/corpus/<target>/. New inputs go to build-fuzz/corpus/<target>/, findings
# to build-fuzz/findings/<target>/, each run's output to build-fuzz/logs/<target>.log; the
# script fails when any target has a finding.
#   scripts/fuzz.sh SECONDS [TARGET...]
# ORVANTA_FUZZ_SANITIZERS (default address,undefined) picks the sanitizers; "undefined" alone
# runs several times faster, for long runs.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_grid_file fuzz_plan_file fuzz_planner)

bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DORVANTA_FUZZ=ON -DORVANTA_BENCH=OFF \
    -DORVANTA_FUZZ_SANITIZERS="${ORVANTA_FUZZ_SANITIZERS:-address,undefined}" >/dev/null
cmake --build build-fuzz -j2 --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
mkdir -p build-fuzz/logs
passed=0
failed=0
for t in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$t" "build-fuzz/findings/$t"
    log="build-fuzz/logs/$t.log"
    echo "== $t: ${seconds} s (log: $log)"
    # Inputs above a few kilobytes only slow the search: sizes have their own tests.
    if "build-fuzz/fuzz/$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$t/" \
        "build-fuzz/corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
        passed=$((passed + 1))
        grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" || true
    else
        failed=$((failed + 1))
        tail -n 60 "$log"
    fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
