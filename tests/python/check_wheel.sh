#!/usr/bin/env bash
# `pip install .` as a Python user runs it, offline, with Debian's setuptools and pybind11: the
# wheel is built into a temporary folder, installed into a temporary target and imported there.
#   check_wheel.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$1 build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work" "$source"/python/gridvane.egg-info' EXIT
cd "$source"
GRIDVANE_BUILD=$build /usr/bin/python3 -m pip wheel --no-deps --no-index -q -w "$work/wheel" . \
    >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
/usr/bin/python3 -m pip install --no-deps --no-index -q --target "$work/site" "$work"/wheel/*.whl
cd "$work"
answer=$(PYTHONPATH=$work/site /usr/bin/python3 -c '
import gridvane, numpy
print(gridvane.__version__, gridvane.locate(116.4, 39.9, 50000),
      list(gridvane.locate(numpy.array([117.0]), numpy.array([40.0]), 1000000)))')
[[ $answer == *"J50E001010 ['K50A001001']"* ]] || { echo "the wheel answers: $answer" >&2; exit 1; }
ls "$work"/site/gridvane/__init__.pyi >/dev/null
echo "wheel: $answer"

# A clean clone with neither libgridvane-dev nor a build: the library's sources are compiled into
# the module, which needs no libgridvane beside it.
git -C "$source" archive --format=tar HEAD | (mkdir "$work/clone" && tar -x -C "$work/clone")
cp "$source/setup.py" "$work/clone/" # the setup being tested, committed or not
(cd "$work/clone" && GRIDVANE_BUILD="$work/none" PKG_CONFIG_PATH= PKG_CONFIG_LIBDIR="$work/none" \
    /usr/bin/python3 -m pip wheel --no-deps --no-index -q -w "$work/wheel-src" . \
    >"$work/log" 2>&1) || { cat "$work/log" >&2; exit 1; }
/usr/bin/python3 -m pip install --no-deps --no-index -q --target "$work/site-src" \
    "$work"/wheel-src/*.whl
if ldd "$work"/site-src/gridvane/_gridvane*.so | grep -q libgridvane; then
    echo "the module built from the sources still needs libgridvane" >&2
    exit 1
fi
answer=$(PYTHONPATH=$work/site-src /usr/bin/python3 -c '
import gridvane, numpy
print(gridvane.locate(116.4, 39.9, 50000), gridvane.convert("J50E001010"))')
[[ $answer == "J50E001010 J-50-5-B" ]] || { echo "the source-built module answers: $answer" >&2; exit 1; }
echo "wheel from the sources: $answer"
