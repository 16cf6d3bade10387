#!/bin/bash
# The command line and the C library stand without Qt: neither links any of it, and the project
# configures for them alone with Qt out of reach. (The Windows build compiles the same sources
# with no Qt installed at all; the full build compiles the core with no Qt include path.)
# Usage: check_without_qt.sh GRIDVANE_CLI LIBGRIDVANE SOURCE_DIR WORK_DIR
set -euo pipefail
cli=$1 lib=$2 src=$3 work=$4
for binary in "$cli" "$lib"; do
    if readelf -d "$binary" | grep -i 'NEEDED.*libQt'; then
        echo "$binary links Qt" >&2
        exit 1
    fi
done
rm -rf "$work"
cmake -S "$src" -B "$work" -DCMAKE_BUILD_TYPE=Release -DGRIDVANE_GUI=OFF -DGRIDVANE_BENCH=OFF \
    -DGRIDVANE_TESTS=OFF -DGRIDVANE_POSTGRES=OFF -DGRIDVANE_PYTHON=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON > "$work.log" 2>&1 || { cat "$work.log" >&2; exit 1; }
targets=$(cmake --build "$work" --target help)
for target in gridvane-cli gridvane; do
    grep -qE "^\.\.\. $target( |$)" <<< "$targets" || { echo "no target $target without Qt" >&2; exit 1; }
done
if grep -qE '^\.\.\. Gridvane( |$)' <<< "$targets"; then
    echo "the window is configured without Qt" >&2
    exit 1
fi
rm -rf "$work" "$work.log"
echo "gridvane-cli and libgridvane need no Qt"
