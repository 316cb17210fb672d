#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test, then each fuzz target briefly on its checked-in corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTA_SANITIZE=ON
cmake --build build-test
# Test discovery starts the Qt test programs without the tests' own environment:
# without a display they would abort before running anything.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build-test --output-on-failure
# A smoke run: long runs are scripts/fuzz.sh with more seconds.
bash scripts/fuzz.sh 10
