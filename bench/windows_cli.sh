#!/usr/bin/env bash
# gridvane-cli.exe under wine64 against the Linux build on the same points: wall-clock time and
# peak memory of locate --scale 50000 over 100,000, 1,000,000 and 4,000,000 points read from a
# file, and of 1,000,000 points through standard input. Memory that stays flat from 100,000 to
# 4,000,000 points is the streaming at work; the outputs are compared byte for byte.
#   bench/windows_cli.sh [Windows build folder] [Linux build folder]
# With GRIDVANE_BENCH_SMALL set: 1,000 and 10,000 points (make test does so).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
win=$(cd "${1:-$here/build-win}" && pwd)
exe=$win/gridvane-cli.exe
session=$win/tests/wine-session # runs Windows programs in the build's Windows environment
native=$(cd "${2:-$here/build}" && pwd)/gridvane-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$session" run "$exe" --version >/dev/null # the Windows environment, made on the first run

points() {
    awk -v n="$1" 'BEGIN { for (i = 0; i < n; ++i)
        printf "P%d %.6f %.6f\n", i, 73 + (i * 7919 % 620000) / 10000, 18 + (i * 104729 % 360000) / 10000 }'
}
measure() { # label command...
    local label=$1
    shift
    /usr/bin/time -f "%e %M" -o "$work/t" "$@" >"$work/out" 2>/dev/null || true
    read -r seconds kib <"$work/t"
    printf '%-34s %8ss %9s KiB peak\n' "$label" "$seconds" "$kib"
}

sizes=(100000 1000000 4000000) piped=1000000
[[ -n ${GRIDVANE_BENCH_SMALL:-} ]] && sizes=(1000 10000) piped=10000
for n in "${sizes[@]}"; do
    points "$n" >"p$n.txt"
    measure "linux   locate, $n points" "$native" locate --scale 50000 --degrees "p$n.txt"
    mv "$work/out" "$work/want"
    measure "windows locate, $n points" "$session" run "$exe" locate --scale 50000 --degrees "p$n.txt"
    cmp -s "$work/want" "$work/out" || echo "  the outputs differ" >&2
done
measure "windows locate -, $piped points" sh -c "\"$session\" run \"$exe\" locate --scale 50000 --degrees - <p$piped.txt"
