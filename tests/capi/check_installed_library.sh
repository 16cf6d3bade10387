#!/usr/bin/env bash
# libgridvane installed as a user installs it (the library and its development files, into a
# staging folder), then used as a user's project uses it: a C99 program built with pkg-config,
# the same program built by a CMake project with find_package(Gridvane). Their answers are
# compared with gridvane-cli and PROJ (check_against_cli.py) and the cover with GEOS
# (check_cover_against_geos.py). The library must export its gv_ functions and nothing else.
#   check_installed_library.sh <build folder> <tests/capi folder> <gridvane-cli>
set -euo pipefail
build=$1
here=$2
cli=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage

for component in library development; do
    DESTDIR=$stage cmake --install "$build" --component "$component" > /dev/null
done
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
root=$stage$prefix
library=$(find "$root" -name 'libgridvane.so.1' -print -quit)
[[ -n $library ]] || { echo "libgridvane.so.1 was not installed" >&2; exit 1; }
test -f "$root/include/gridvane.h"

exported=$(nm -D --defined-only "$library" | awk '{ print $3 }' | grep -v '^gv_' || true)
if [[ -n $exported ]]; then
    echo "libgridvane exports more than its interface:" >&2
    echo "$exported" | head -n 20 >&2
    exit 1
fi
echo "exports: $(nm -D --defined-only "$library" | awk '{ print $3 }' | tr '\n' ' ')"

# As a user builds against the installed package.
pcdir=$(dirname "$(find "$root" -name gridvane.pc -print -quit)")
flags=$(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs gridvane)
echo "pkg-config: $flags"
# shellcheck disable=SC2086
gcc -std=c99 -Wall -Wextra -pedantic -Werror "$here/answers.c" $flags -o "$work/answers"
cmake -S "$here/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$root" \
    -DANSWERS_SOURCE="$here/answers.c" > /dev/null
cmake --build "$work/consumer" > /dev/null

export LD_LIBRARY_PATH=$(dirname "$library")
# Both builds answer alike.
printf 'locate\t116.2103475\t39.91\t5000\to\ncover\t100000\t-\t0\tPOLYGON ((116 39, 117 39, 116.5 40, 116 39))\n' \
    > "$work/q"
cmp <("$work/answers" < "$work/q") <("$work/consumer/answers" < "$work/q")

/usr/bin/python3 "$here/check_against_cli.py" "$work/answers" "$cli"
/usr/bin/python3 "$here/check_cover_against_geos.py" "$work/consumer/answers"
