#!/usr/bin/env bash
# Surveyors' Gauss-Krüger coordinates through locate --s-crs give the sheets that PROJ's inverse
# projection (cs2cs from the system to its own geographic CRS) followed by locate --degrees gives:
# one system of each family (CGCS2000, Xi'an 1980, Beijing 1954; 6° and 3° zones, with the zone
# number in front of the easting and without), 300 points each.
#   check_gauss_krueger_input.sh <gridvane-cli>
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "check_gauss_krueger_input: $*" >&2
    exit 1
}
command -v cs2cs >/dev/null || fail "cs2cs (PROJ) is not installed"

# code  geographic CRS of its datum  zone prefix of the eastings (0: none)
systems=(
    "4527 4490 39" "4507 4490 0" "4496 4490 18" "4545 4490 0"
    "2333 4610 19" "2382 4610 0" "2359 4610 35" "2342 4610 0"
    "21417 4214 17" "2412 4214 36" "21458 4214 0" "2437 4214 0"
)
for system in "${systems[@]}"; do
    read -r code geographic zone <<<"$system"
    # Northings over China, eastings within 150 km of the central meridian.
    awk -v seed="$code" -v zone="$zone" 'BEGIN {
        srand(seed)
        print "点号,X,Y"
        for (i = 1; i <= 300; ++i)
            printf "P%d,%.3f,%.3f\n", i, 2000000 + rand() * 3500000,
                zone * 1000000 + 350000 + rand() * 300000
    }' >"$work/xy.csv"
    "$cli" locate --s-crs "EPSG:$code" --scale 10000 --format csv "$work/xy.csv" \
        >"$work/ours.csv" || fail "EPSG:$code: locate --s-crs failed"
    # PROJ: X Y in the system's own axis order (northing, easting) to latitude, longitude.
    tail -n +2 "$work/xy.csv" | awk -F, '{ print $2, $3 }' |
        cs2cs -f %.12f "EPSG:$code" "EPSG:$geographic" | awk '{ print $2, $1 }' >"$work/lonlat"
    "$cli" locate --degrees --scale 10000 "$work/lonlat" >"$work/theirs" ||
        fail "EPSG:$code: locate --degrees failed"
    tail -n +2 "$work/ours.csv" | awk -F, '{ print $4 }' >"$work/ours"
    cmp -s "$work/ours" "$work/theirs" || {
        diff "$work/ours" "$work/theirs" | head >&2
        fail "EPSG:$code: the sheets differ from PROJ's"
    }
done

# The same file from standard input and under a name that says nothing of its format: the X/Y
# header is found as in a .csv file.
awk 'BEGIN { srand(4527); print "点号,X,Y"
    for (i = 1; i <= 50; ++i) printf "P%d,%.3f,%.3f\n", i, 2000000 + rand() * 3500000,
        39000000 + 350000 + rand() * 300000 }' >"$work/xy.csv"
for how in stdin txt; do
    if [[ $how == stdin ]]; then
        "$cli" locate --s-crs EPSG:4527 --scale 10000 --format csv <"$work/xy.csv" >"$work/o" ||
            fail "X/Y from standard input: exit $?"
    else
        cp "$work/xy.csv" "$work/xy.txt"
        "$cli" locate --s-crs EPSG:4527 --scale 10000 --format csv "$work/xy.txt" >"$work/o" ||
            fail "X/Y from a .txt file: exit $?"
    fi
    "$cli" locate --s-crs EPSG:4527 --scale 10000 --format csv "$work/xy.csv" >"$work/want"
    cmp -s "$work/o" "$work/want" || fail "X/Y read from $how differ from the .csv file's"
done

# The same points as a surveying suite's coordinate file (.dat: 点名,编码,Y,X,H, the easting
# first, no header; some without a height): the same sheets, the columns named as that layout.
tail -n +2 "$work/xy.csv" | awk -F, '{ printf "%s,%s,%s,%s%s\r\n", $1, (NR % 3 ? "" : "KZD"),
    $3, $2, (NR % 2 ? ",12.5" : "") }' >"$work/xy.dat"
"$cli" locate --input-format dat --s-crs EPSG:4527 --scale 10000 --format csv "$work/xy.dat" \
    >"$work/dat.csv" || fail "the .dat file: exit $?"
[[ $(head -1 "$work/dat.csv") == "点名,编码,Y,X,H,sheet_10000" ]] || fail "the .dat file's header"
cmp -s <(tail -n +2 "$work/dat.csv" | awk -F, '{ print $1, $6 }') \
    <(tail -n +2 "$work/want" | awk -F, '{ print $1, $4 }') ||
    fail "the .dat file's sheets differ from the same points' in CSV"
if "$cli" locate --input-format dat --scale 10000 "$work/xy.dat" >/dev/null 2>&1; then
    fail "a .dat file without --s-crs was taken"
fi

# An easting of another zone than the system's is refused by name, the record kept.
printf 'X,Y\n4379305.608,38432122.650\n4379305.608,39432122.650\n' >"$work/bad.csv"
status=0
"$cli" locate --s-crs EPSG:4527 --scale 10000 --format csv "$work/bad.csv" >"$work/o" 2>"$work/e" ||
    status=$?
[[ $status == 1 ]] || fail "another zone's easting: exit $status"
grep -q "不属于 EPSG:4527" "$work/e" || fail "another zone's easting: no message"
[[ $(sed -n 2p "$work/o") == "4379305.608,38432122.650," ]] || fail "the refused record's row"
# A code that is no Gauss-Krüger system of the three datums is refused by name.
if "$cli" locate --s-crs EPSG:3857 --scale 10000 "$work/bad.csv" 2>"$work/e" >/dev/null; then
    fail "EPSG:3857 was taken"
fi
grep -q "EPSG:3857" "$work/e" || fail "EPSG:3857 is not named"
# A code that is no whole number is no code (4527.5 was once rounded to 4528).
for code in EPSG:4527.5 EPSG:4527e0 "EPSG: 4527"; do
    status=0
    "$cli" locate --s-crs "$code" --scale 10000 "$work/bad.csv" >/dev/null 2>&1 || status=$?
    [[ $status == 2 ]] || fail "--s-crs $code: exit $status"
done
echo "the sheets of ${#systems[@]} systems agree with PROJ"
