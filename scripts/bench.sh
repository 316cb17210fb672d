#!/usr/bin/env bash
# Installs what is missing, builds optimised benchmarks and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-bench
export QT_QPA_PLATFORM=offscreen
for b in build-bench/bench/bench_*; do
    [ -x "$b" ] && "$b"
done
