#!/usr/bin/env bash
# Installs what is missing, builds an optimised program and packages it as out/orvanta_*.deb,
# which installs with: apt-get install ./out/orvanta_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# Installing builds only what the package holds, not the tests and benchmarks.
# The packaged program loads its modules only from where the package installs them.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTA_BENCH=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON -DORVANTA_MODULES_FROM_BUILD_TREE=OFF
cmake --build build-package --target orvanta orvanta-workbook orvanta-print
cpack -G DEB --config build-package/CPackConfig.cmake -B out
rm -rf out/_CPack_Packages
ls out/orvanta_*.deb
