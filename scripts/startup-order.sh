#!/usr/bin/env bash
# Writes mainwindow/startup-order.txt: the program's own functions that run until the first
# window is painted, in the order the linker is to place them (CMakeLists.txt). Run it again
# after changing what the window does at start; a name it lists that no longer exists is
# skipped, and a function missing from it only costs memory at start, never behaviour.
# Needs valgrind and a Release build in build-release (scripts/bench.sh's flags will do).
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v valgrind >/dev/null; then
    echo "startup-order.sh: valgrind is needed (apt-get install valgrind)" >&2
    exit 1
fi
build=${1:-build-release}
cmake --build "$build" --target startup_window
out=$(mktemp)
trap 'rm -f "$out"' EXIT
QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --demangle=no --callgrind-out-file="$out" \
    "$build/bench/startup_window" >/dev/null 2>&1
# Callgrind names each object and function once, then refers to it by number; a function
# counts when it ran in the program's own file.
python3 - "$out" "$build/bench/startup_window" > mainwindow/startup-order.txt <<'PY'
import os, re, sys
program = os.path.realpath(sys.argv[2])
objects, functions, ran, current = {}, {}, set(), None
line_re = re.compile(r'^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$')
for line in open(sys.argv[1], errors='replace'):
    m = line_re.match(line.rstrip('\n'))
    if not m:
        continue
    kind, number, name = m.groups()
    table = objects if kind.endswith('ob') else functions
    if name:
        table[number] = name
    if kind == 'ob':
        current = objects.get(number)
    elif kind == 'fn' and current == program:
        ran.add(functions[number])
names = sorted(n for n in ran if re.match(r'^[A-Za-z_][A-Za-z0-9_.$]*$', n))
print('\n'.join(names))
PY
wc -l mainwindow/startup-order.txt
