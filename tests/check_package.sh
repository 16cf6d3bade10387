#!/usr/bin/env bash
# The Debian package as a user gets it: built from the build tree, unpacked into a temporary root
# with dpkg -x, and checked from there.
#   check_package.sh <build folder>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/gridvane_*_amd64.deb)
dpkg-deb -f "$deb" Depends | grep -q "libqt6widgets6"
root=$work/root
dpkg -x "$deb" "$root"

fail() {
    echo "check_package: $*" >&2
    exit 1
}

# The command-line tool runs from the package, and finds its GDAL module there: a GeoPackage is
# written and reads back.
"$root/usr/bin/gridvane-cli" --version | grep -q "^gridvane-cli " || fail "--version"
"$root/usr/bin/gridvane-cli" region 116 39 117 40 --degrees --scale 50000 --format gpkg \
    -o "$work/sheets.gpkg" || fail "no GeoPackage from the package's gridvane-cli"
ogrinfo -so "$work/sheets.gpkg" sheets | grep -q "^Feature Count: 24$" || fail "the GeoPackage"
test -x "$root/usr/bin/Gridvane" || fail "no Gridvane in bin/"

# Menu entry, metadata and icon.
desktop-file-validate "$root/usr/share/applications/io.gridvane.Gridvane.desktop" ||
    fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.gridvane.Gridvane.metainfo.xml" \
    >/dev/null || fail "metainfo"
for size in 16 24 32 48 64 128 256; do
    test -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/io.gridvane.Gridvane.png" ||
        fail "icon ${size}x${size}"
done
test -s "$root/usr/share/gridvane/GridvaneHelp.chm" || fail "help file"
test -s "$root/usr/share/gridvane/help/index.html" || fail "user guide"
test -s "$root/usr/share/gridvane/Images/hand5.ico" || fail "cursors"
if [[ -n $(find "$root" \( -name '*.hhp' -o -name '*.hhc' \) -print -quit) ]]; then
    fail "build inputs of the help file installed"
fi

# The manual pages render, and name every command and every option the tool has.
page=$(MANWIDTH=100 man -l "$root/usr/share/man/man1/gridvane-cli.1.gz" 2>/dev/null)
grep -q "SYNOPSIS" <<<"$page" || fail "man page does not render"
zh=$(LANG=C.UTF-8 MANWIDTH=100 man -l "$root/usr/share/man/zh_CN/man1/gridvane-cli.1.gz" 2>/dev/null)
grep -q "用法" <<<"$zh" || fail "Chinese man page does not render"
MANWIDTH=100 man -l "$root/usr/share/man/man1/Gridvane.1.gz" >/dev/null 2>&1 || fail "Gridvane(1)"
for command in point locate convert region contained params neighbours project ellipsoids; do
    grep -q "$command" <<<"$page" || fail "man page lacks $command"
    for option in $("$root/usr/bin/gridvane-cli" "$command" --help | grep -o -- '--[a-z-]*' | sort -u); do
        grep -q -- "${option//-/\\-}\|$option" <<<"$page" || fail "man page lacks $command $option"
        grep -q -- "$option" <<<"$zh" || fail "Chinese man page lacks $command $option"
    done
done

# The completion loads and completes commands, options and scales.
complete_words() {
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        _gridvane_cli
        echo "${COMPREPLY[*]}"
    ' _ "$root/usr/share/bash-completion/completions/gridvane-cli" "$@"
}
[[ $(complete_words gridvane-cli re) == "region" ]] || fail "completion of re"
[[ $(complete_words gridvane-cli locate --scale 50) == "500000 50000 5000 500" ]] || fail "scales"
[[ $(complete_words gridvane-cli locate --scale a) == "all" ]] || fail "all scales"
[[ $(complete_words gridvane-cli locate --scale 50000,25) == "50000,250000 50000,25000" ]] ||
    fail "a comma list of scales"
[[ $(complete_words gridvane-cli region --format g) == "geojson" ]] || fail "formats"

# The library's packages: the shared library with its shlibs file and linker-cache trigger,
# the development files beside it; a C program builds on them as unpacked.
lib=$(ls "$work"/out/libgridvane1_*_amd64.deb)
dev=$(ls "$work"/out/libgridvane-dev_*_amd64.deb)
dpkg-deb -f "$dev" Depends | grep -q "libgridvane1 (= " || fail "libgridvane-dev's dependency"
control=$(dpkg-deb --ctrl-tarfile "$lib" | tar -t)
grep -q shlibs <<<"$control" || fail "no shlibs file"
grep -q triggers <<<"$control" || fail "no ldconfig trigger"
libroot=$work/libroot
dpkg -x "$lib" "$libroot"
dpkg -x "$dev" "$libroot"
dpkg -x "$deb" "$work/programs"
if [[ -n $(find "$work/programs" -name 'libgridvane*' -print -quit) ]]; then
    fail "the program's package holds the library"
fi
pcdir=$(dirname "$(find "$libroot" -name gridvane.pc)")
printf '#include <gridvane.h>\n#include <stdio.h>\nint main(void) { char n[GV_NUMBER_SIZE];\n
  if (gv_locate(116.2103475, 39.91, 5000, 0, n, sizeof n) != GV_OK) return 1;\n
  puts(n); return 0; }\n' > "$work/prog.c"
# shellcheck disable=SC2046
gcc -std=c99 -Wall "$work/prog.c" $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs gridvane) \
    -o "$work/prog" || fail "a C program does not build on the packages"
[[ $(LD_LIBRARY_PATH=$(dirname "$(find "$libroot" -name 'libgridvane.so.1')") "$work/prog") == \
    J50H005071 ]] || fail "the C program's answer"

# The PostgreSQL extensions' package, where the build has it: its files where the server looks,
# and CREATE EXTENSION from them (with the library's package) in a server of its own.
packages=("$deb" "$lib" "$dev")
pg=$(ls "$work"/out/postgresql-*-gridvane_*_amd64.deb 2>/dev/null || true)
if [[ -n $pg ]]; then
    packages+=("$pg")
    dpkg-deb -f "$pg" Depends | grep -q "libgridvane1 (>= " || fail "the extensions' dependency"
    pgroot=$work/pgroot
    dpkg -x "$pg" "$pgroot"
    major=$(pg_config --version | grep -o '[0-9]\+' | head -1)
    extensions=$work/extensions
    mkdir -p "$extensions"
    cp "$pgroot/usr/lib/postgresql/$major/lib/gridvane.so" \
        "$pgroot/usr/share/postgresql/$major/extension/"* "$extensions/" ||
        fail "the extensions' files are not where the server looks"
    answer=$(bash "$(dirname "$0")/postgres/throwaway_server.sh" "$extensions" \
        "$(dirname "$(find "$libroot" -name 'libgridvane.so.1')")" -- \
        psql -X -At -c "CREATE EXTENSION gridvane" -c "SELECT gv_sheet(116.4, 39.9, 50000, true)")
    [[ $answer == *"J-50-5-B"* ]] || fail "the packaged extension answers $answer"
fi

# The Python module's package: in dist-packages, importable with the library's package.
py=$(ls "$work"/out/python3-gridvane_*_amd64.deb 2>/dev/null || true)
if [[ -n $py ]]; then
    packages+=("$py")
    dpkg-deb -f "$py" Depends | grep -q "libgridvane1 (>= " || fail "the module's dependency"
    pyroot=$work/pyroot
    dpkg -x "$py" "$pyroot"
    answer=$(cd "$work" && PYTHONPATH=$pyroot/usr/lib/python3/dist-packages \
        LD_LIBRARY_PATH=$(dirname "$(find "$libroot" -name 'libgridvane.so.1')") \
        /usr/bin/python3 -c 'import gridvane; print(gridvane.locate(116.4, 39.9, 50000, old=True))')
    [[ $answer == "J-50-5-B" ]] || fail "the packaged module answers $answer"
fi

# The QGIS plugin's package: a system plugin of QGIS, whose provider qgis_process lists with the
# module's package beside it.
plugin=$(ls "$work"/out/qgis-plugin-gridvane_*_all.deb 2>/dev/null || true)
if [[ -n $plugin ]]; then
    packages+=("$plugin")
    dpkg-deb -f "$plugin" Depends | grep -q "python3-gridvane (= " || fail "the plugin's dependency"
    qgisroot=$work/qgisroot
    dpkg -x "$plugin" "$qgisroot"
    [[ -f $qgisroot/usr/share/qgis/python/plugins/gridvane_processing/metadata.txt ]] ||
        fail "the plugin is not among QGIS's system plugins"
    if [[ -n $py && -x /usr/bin/qgis_process.bin ]]; then
        mkdir -p "$work/qgis-home/run" && chmod 700 "$work/qgis-home/run"
        qgis() {
            HOME=$work/qgis-home XDG_RUNTIME_DIR=$work/qgis-home/run QT_QPA_PLATFORM=offscreen \
                QGIS_PLUGINPATH=$qgisroot/usr/share/qgis/python/plugins PYTHONDONTWRITEBYTECODE=1 \
                PYTHONPATH=$pyroot/usr/lib/python3/dist-packages \
                LD_LIBRARY_PATH=$(dirname "$(find "$libroot" -name 'libgridvane.so.1')") \
                /usr/bin/qgis_process.bin "$@" 2>/dev/null
        }
        qgis plugins enable gridvane_processing >/dev/null
        qgis list | grep -q "gridvane:cover" || fail "qgis_process does not list the packaged plugin"
    fi
fi

# Debian's own checks: no errors.
for package in "${packages[@]}"; do
    lintian --fail-on error "$package" >/dev/null 2>&1 ||
        fail "lintian: $(lintian "$package" 2>&1 | grep '^E:' | head -3)"
done
echo "package checks passed"
