#!/bin/bash
# Start-up of the window: from exec to its first paint, the median of RUNS starts (default 15),
# each from a fresh copy of the program's folder with its settings file. Run with a display
# (xvfb-run -a bench/startup.sh build/Gridvane). The goal is a median under 150 ms.
set -euo pipefail
program=${1:?usage: startup.sh path/to/Gridvane [runs]}
runs=${2:-15}
here=$(cd "$(dirname "$program")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$here/Gridvane" "$work/"
[[ -e $here/gridvane-gdal.so ]] && cp "$here/gridvane-gdal.so" "$work/"
[[ -d $here/Images ]] && cp -r "$here/Images" "$work/"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$work}
times=()
for ((i = 0; i <= runs; i++)); do
    start=$(date +%s%3N)
    out=$(GRIDVANE_REPORT_STARTUP=1 "$work/Gridvane" 2>/dev/null | grep '^painted ' || true)
    [[ -n $out ]] || { echo "no paint reported" >&2; exit 1; }
    # The first start writes the settings file: it is counted apart.
    ((i == 0)) && { echo "first start: $(( ${out#painted } - start )) ms"; continue; }
    times+=($(( ${out#painted } - start )))
done
sorted=($(printf '%s\n' "${times[@]}" | sort -n))
echo "start-up to first paint, ${#sorted[@]} runs: median ${sorted[$(( ${#sorted[@]} / 2 ))]} ms," \
     "min ${sorted[0]} ms, max ${sorted[-1]} ms"
