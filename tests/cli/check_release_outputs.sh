#!/usr/bin/env bash
# Today's gridvane-cli gives the bytes the release before the streaming rewrite gave: on a sample
# of every command (files beside this script) and on the whole 1:5,000 region 73-135 E x 18-54 N
# (3,428,352 sheets), by digests of that release's output. `locate` gives the window's answer
# with --window-rule (by default it takes the exact edge rule of GIS work), and --dms names the
# window's reading of plain numbers, as that release read them (unnamed, a notice says so).
#   check_release_outputs.sh <gridvane-cli>
set -euo pipefail
cli=$1
here=$(cd "$(dirname "$0")/release" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
same() { # name expected actual
    if ! cmp -s "$2" "$3"; then
        echo "differs from the release: $1" >&2
        status=1
    fi
}
# Full-precision numbers are compared byte for byte, unless NUMBERS_WITHIN_ULPS is set: another
# system's sin, cos and tan may round differently in the last place (the Windows build), so
# there the numbers may differ by that many units in the last place and every other byte must
# match.
same_numbers() { # name expected actual
    if [[ -z ${NUMBERS_WITHIN_ULPS:-} ]]; then
        same "$@"
        return
    fi
    if ! awk -v ulps="$NUMBERS_WITHIN_ULPS" -v name="$1" '
        function abs(v) { return v < 0 ? -v : v }
        NR == FNR { want[FNR] = $0; n = FNR; next }
        {
            if (FNR > n) { bad = 1; exit }
            if ($0 == want[FNR]) next
            m = split(want[FNR], w, " ")
            if (m != NF) { bad = 1; exit }
            for (i = 1; i <= NF; ++i) {
                if ($i == w[i]) continue
                if ($i !~ /^-?[0-9.e+-]+$/ || w[i] !~ /^-?[0-9.e+-]+$/) { bad = 1; exit }
                big = abs($i) > abs(w[i]) ? abs($i) : abs(w[i])
                if (abs($i - w[i]) > ulps * 2.220446049250313e-16 * big) { bad = 1; exit }
            }
        }
        END { if (!bad && FNR != n) bad = 1; if (bad) print "line " FNR > "/dev/stderr"; exit bad }
    ' "$2" "$3"; then
        echo "differs from the release beyond $NUMBERS_WITHIN_ULPS units in the last place: $1" >&2
        status=1
    fi
}

"$cli" locate --scale 50000 --window-rule --dms <"$here/points.txt" >"$work/o" 2>"$work/e" || true
same "locate --scale 50000" "$here/locate_50000.out" "$work/o"
same "locate --scale 50000 (messages)" "$here/locate_50000.err" "$work/e"
"$cli" locate --scale 5000 --old --window-rule --dms <"$here/points.txt" >"$work/o" 2>"$work/e" || true
same "locate --scale 5000 --old" "$here/locate_5000_old.out" "$work/o"
same "locate --old (messages)" "$here/locate_5000_old.err" "$work/e"
"$cli" project - --zone 20 --dms <"$here/project.in" >"$work/o" 2>"$work/e" || true
same_numbers "project -" "$here/project.out" "$work/o"
same "project - (messages)" "$here/project.err" "$work/e"
"$cli" convert - --compare <"$here/convert.in" >"$work/o"
same "convert - --compare" "$here/convert.out" "$work/o"
"$cli" contained J-50-29 --scale 10000 --old >"$work/o"
same "contained" "$here/contained.out" "$work/o"
# The release's six columns; the sheet-index columns after them came later.
"$cli" region 116 39 116.5 39.5 --scale 25000 --format csv --dms | cut -d, -f1-6 >"$work/o"
same "region --format csv" "$here/region.csv" "$work/o"
"$cli" params K49E024024 --format json >"$work/o"
same "params --format json" "$here/params.json" "$work/o"
"$cli" neighbours J50E001001 --old >"$work/o"
same "neighbours --old" "$here/neighbours.out" "$work/o"

digest() { sha256sum "$1" | cut -d' ' -f1; }
region=(region 73 18 135 54 --scale 5000)
"$cli" "${region[@]}" >"$work/o"
[[ $(digest "$work/o") == 3052b9ded7aec5c2ebbddcdac2d1ce96afde40a71d95fc5b3fe903167109004e ]] ||
    { echo "differs from the release: whole 1:5,000 region" >&2; status=1; }
"$cli" "${region[@]}" --old >"$work/o"
[[ $(digest "$work/o") == f0ee7360de3a013824c2ea4042672f90d884b0c5c6b0c232b40c465e6ffe9374 ]] ||
    { echo "differs from the release: whole 1:5,000 region, old numbers" >&2; status=1; }
"$cli" "${region[@]}" -o "$work/r.txt"
[[ $(digest "$work/r.txt") == 398b08719d56d1bf700a154224bc2fc6ba0be842310b9b9f9191f0e1c61ebd72 ]] ||
    { echo "differs from the release: whole 1:5,000 region -o" >&2; status=1; }
"$cli" "${region[@]}" --old -o "$work/r.txt"
[[ $(digest "$work/r.txt") == acd605de15499edf2bee15eff56d5cd4bdf32c3729132800ac52adf3e24005d9 ]] ||
    { echo "differs from the release: whole 1:5,000 region --old -o" >&2; status=1; }
[[ $status == 0 ]] && echo "the same bytes as the release"
exit $status
