#!/usr/bin/env bash
# Whole-process throughput of gridvane-cli's streaming commands against their references, on
# inputs made here deterministically: 1,000,000 points in zone 20 (114-120 E, 20-45 N).
#   bench/cli_throughput.sh [build folder] [runs]
# With GRIDVANE_BENCH_SMALL set: 10,000 points and one run (make test does so).
# Each row times the tool and its reference in turn, `runs` times each (default 5), and compares
# the medians of the wall-clock times:
#   project -            against PROJ's proj (+proj=tmerc +lon_0=117 +ellps=krass), the same points
#   locate 1:50,000      against gridvane-cli of release 5551578, built beside (in /tmp)
#   region 1:5,000 -o    against cat of the same bytes into a file (new numbers, then old ones)
# Then the peak memory of 1 GB of points through locate and project -.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-5}
count=1000000
if [[ -n ${GRIDVANE_BENCH_SMALL:-} ]]; then
    runs=1 count=10000
fi
cli=$build/gridvane-cli
work=${TMPDIR:-/tmp}/gridvane-cli-bench-$count
mkdir -p "$work"
cd "$work"

# The reference release, built once.
release=${TMPDIR:-/tmp}/gridvane-release-5551578
if [[ ! -x $release/build/gridvane-cli ]]; then
    echo "building the reference release 5551578 in $release ..." >&2
    rm -rf "$release"
    mkdir -p "$release"
    git -C "$here" archive 5551578 | tar -x -C "$release"
    cmake -S "$release" -B "$release/build" -DCMAKE_BUILD_TYPE=Release -DGRIDVANE_TESTS=OFF \
        -DGRIDVANE_BENCH=OFF >/dev/null
    cmake --build "$release/build" --target gridvane-cli -j "$(nproc)" >/dev/null
fi
reference=$release/build/gridvane-cli

# The points: the same for both tools, in the window's colon form and in PROJ's DMS form.
if [[ ! -s points_proj.txt ]]; then
    awk -v n="$count" 'BEGIN {
        s = 12345
        for (i = 0; i < n; i++) {
            s = (s * 1103515245 + 12345) % 2147483648; L = 114 * 3600 + (s % 21600000) / 1000.0
            s = (s * 1103515245 + 12345) % 2147483648; B = 20 * 3600 + (s % 90000000) / 1000.0
            Ld = int(L / 3600); Lm = int((L - Ld * 3600) / 60); Ls = L - Ld * 3600 - Lm * 60
            Bd = int(B / 3600); Bm = int((B - Bd * 3600) / 60); Bs = B - Bd * 3600 - Bm * 60
            printf "%d:%02d:%06.3f %d:%02d:%06.3f\n", Ld, Lm, Ls, Bd, Bm, Bs > "points.txt"
            printf "%dd%d'"'"'%.3f\"E %dd%d'"'"'%.3f\"N\n", Ld, Lm, Ls, Bd, Bm, Bs > "points_proj.txt"
        }
    }'
fi

seconds() { # the wall-clock time of a shell command, in seconds
    local t0 t1
    t0=$(date +%s%N)
    bash -c "$1" >/dev/null 2>&1 || true
    t1=$(date +%s%N)
    echo "scale=4; ($t1 - $t0) / 1000000000" | bc
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

row() { # name, our command, reference command, goal ("faster N" or "slower N")
    local name=$1 ours=$2 ref=$3 goal=$4 a=() b=() i
    for ((i = 0; i < runs; i++)); do
        a+=("$(seconds "$ours")")
        b+=("$(seconds "$ref")")
    done
    local ma mb ratio verdict
    ma=$(printf '%s\n' "${a[@]}" | median)
    mb=$(printf '%s\n' "${b[@]}" | median)
    if [[ $goal == faster* ]]; then
        ratio=$(echo "scale=2; $mb / $ma" | bc)
        verdict=$(echo "$ratio >= ${goal#faster }" | bc)
        printf '%-34s %8ss %8ss   %6s× faster   goal ≥ %s×   %s\n' "$name" "$ma" "$mb" "$ratio" \
            "${goal#faster }" "$([[ $verdict == 1 ]] && echo met || echo MISSED)"
    else
        ratio=$(echo "scale=2; $ma / $mb" | bc)
        verdict=$(echo "$ratio <= ${goal#slower }" | bc)
        printf '%-34s %8ss %8ss   %6s× the time  goal ≤ %s×   %s\n' "$name" "$ma" "$mb" "$ratio" \
            "${goal#slower }" "$([[ $verdict == 1 ]] && echo met || echo MISSED)"
    fi
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)"
echo "medians of $runs runs each, taken in turn"
printf '%-34s %9s %9s\n' "job" "gridvane" "reference"
row "project - (x, y, convergence)" \
    "$cli project - --zone 20 < points.txt > out.txt" \
    "proj +proj=tmerc +lon_0=117 +ellps=krass +x_0=500000 +k=1 < points_proj.txt > out.txt" \
    "faster 3"
row "locate --scale 50000" \
    "$cli locate --scale 50000 < points.txt > out.txt" \
    "$reference locate --scale 50000 < points.txt > out.txt" "faster 4"
"$cli" region 73 18 135 54 --scale 5000 -o region.txt
"$cli" region 73 18 135 54 --scale 5000 --old -o region_old.txt
# Both write a new file: a file replaced by rename (how -o keeps a failed run from leaving half
# a file) costs ext4 the allocation of all its blocks at the rename, which `cat >` into the same
# file does not pay; that cost is the file system's, the same for any tool that replaces safely.
row "region 73 18 135 54 --scale 5000 -o" \
    "rm -f out.txt; $cli region 73 18 135 54 --scale 5000 -o out.txt" \
    "rm -f out.txt; cat region.txt > out.txt" "slower 2"
row "the same with --old" \
    "rm -f out.txt; $cli region 73 18 135 54 --scale 5000 --old -o out.txt" \
    "rm -f out.txt; cat region_old.txt > out.txt" "slower 3"
rm -f out.txt

# Memory in constant size: about 1 GB of points through locate and project -.
peak() { # command reading standard input; prints its peak resident set
    for ((i = 0; i < 37; i++)); do cat points.txt; done |
        /usr/bin/time -f '%M' bash -c "$1 > /dev/null 2>&1" 2>&1 | tail -1
}
echo "peak memory, the points 37 times over ($(( $(stat -c %s points.txt) * 37 / 1000000 )) MB):"
echo "  locate --scale 50000: $(peak "$cli locate --scale 50000") KiB"
echo "  project -:            $(peak "$cli project - --zone 20") KiB"
