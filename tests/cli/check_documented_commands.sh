#!/usr/bin/env bash
# Every gridvane-cli command line written in the README and in the user guide runs, in a copy of
# examples/, and ends with exit status 0: none can rot unnoticed.
#   check_documented_commands.sh <folder of gridvane-cli> <source folder>
set -euo pipefail
bin=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$src/examples/." "$work/"
export PATH="$bin:$PATH"

commands=$(
    {
        # The README's indented command lines.
        grep -E '^    (gridvane-cli |printf .*\| gridvane-cli )' "$src/README.md" | sed 's/^    //' || true
        # The user guide's <pre> blocks.
        for page in "$src"/docs/help/*.html; do
            sed -n '/<pre>/,/<\/pre>/p' "$page" | grep -E '^(gridvane-cli |printf .*\| gridvane-cli )' || true
        done
    } | sed 's/&quot;/"/g; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g'
)
status=0
count=0
# A build without GDAL and GEOS (the Windows one) writes no GeoPackage or Shapefile and covers
# several features only one by one (--each): those lines are not its to run.
help=$(gridvane-cli cover --help 2>&1 || true)
gis=yes
[[ $help == *gpkg* ]] || gis=no
union=yes
[[ $help == *--make-valid* ]] || union=no
while IFS= read -r command; do
    [[ -z $command ]] && continue
    if [[ $gis == no && $command =~ --format\ (gpkg|shp) ]]; then
        echo "skipped (this build writes no GeoPackage or Shapefile): $command"
        continue
    fi
    if [[ $union == no && $command == "gridvane-cli cover "* && $command != *--each* ]]; then
        echo "skipped (this build covers several features only with --each): $command"
        continue
    fi
    count=$((count + 1))
    if ! (cd "$work" && bash -c "$command" >/dev/null 2>"$work/.err"); then
        echo "fails: $command" >&2
        sed 's/^/  /' "$work/.err" >&2
        status=1
    fi
done <<<"$commands"
[[ $count -gt 0 ]] || { echo "no documented command found" >&2; exit 1; }
[[ $status == 0 ]] && echo "$count documented command lines run"
exit $status
