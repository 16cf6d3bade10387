#!/usr/bin/env bash
# What only the Windows build has to show, run by wine: Chinese arguments and file names, a GBK
# batch file, a million points streamed, and text written through the console.
#   check_windows_cli.sh <gridvane-cli standing for the .exe> <gridvane-cli of this system>
set -euo pipefail
win=$1
native=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
status=0
fail() {
    echo "fails: $*" >&2
    status=1
}

# Arguments with characters beyond the system code page arrive whole (full-width D, Chinese).
out=$("$win" convert --compare K-49-144-Ｄ g50a001001)
[[ $out == $'K-49-144-D\tK49E024024\nG50A001001\tG-50' ]] || fail "Chinese arguments: $out"
"$win" convert 图号 >/dev/null 2>"$work/err" && fail "图号 taken for a sheet number"
grep -q '图号' "$work/err" || fail "the message does not quote 图号: $(cat "$work/err")"

# A GBK batch file with a Chinese name, by relative and by absolute path: the same bytes as this
# system's build writes, and the conversions worked by hand.
printf 'G50A001001\r\nK-49-144-Ｄ\r\n绯巇\r\n' | iconv -f UTF-8 -t GBK >图号表.txt
cp 图号表.txt "$work/参考.txt"
"$win" convert --file 图号表.txt >"$work/out" 2>&1 || true
"$native" convert --file "$work/参考.txt" >/dev/null 2>&1 || true
[[ -f 图号表New.txt ]] || fail "convert --file wrote no 图号表New.txt: $(cat "$work/out")"
cmp -s 图号表New.txt 参考New.txt || fail "图号表New.txt differs from this system's build"
[[ $(iconv -f GB18030 -t UTF-8 图号表New.txt) == $'G-50\r\nK49E024024\r\n-1\r' ]] ||
    fail "图号表New.txt holds $(iconv -f GB18030 -t UTF-8 图号表New.txt | od -c | head -3)"
grep -q '图号表New.txt' "$work/out" || fail "the closing message does not name the file"
rm 图号表New.txt
"$win" convert --file "$work/图号表.txt" >/dev/null 2>&1 || true
cmp -s 图号表New.txt 参考New.txt || fail "convert --file by absolute path"

# Output files named in Chinese, in a folder named in Chinese, written beside and renamed over an
# older file: the same bytes as this system's build writes.
mkdir 结果
echo old >结果/图幅.txt
"$win" region 116 39 117 40 --scale 50000 -o 结果/图幅.txt
"$win" region 116 39 117 40 --scale 50000 --format csv --wkt -o "$work/结果/图幅.csv"
"$native" region 116 39 117 40 --scale 50000 -o want.txt
"$native" region 116 39 117 40 --scale 50000 --format csv --wkt -o want.csv
cmp -s want.txt 结果/图幅.txt || fail "region -o 结果/图幅.txt"
cmp -s want.csv 结果/图幅.csv || fail "region --format csv -o 结果/图幅.csv"
[[ $(ls 结果) == $'图幅.csv\n图幅.txt' ]] || fail "left beside the outputs: $(ls 结果)"

# A million points, in a file with a Chinese name and through standard input: the same lines as
# this system's build gives.
awk 'BEGIN { for (i = 0; i < 1000000; ++i)
    printf "P%d %.6f %.6f\n", i, 73 + (i * 7919 % 620000) / 10000, 18 + (i * 104729 % 360000) / 10000 }' >点.txt
"$native" locate --scale 50000 --degrees 点.txt >"$work/want"
"$win" locate --scale 50000 --degrees 点.txt >"$work/got" || fail "locate of a million points"
cmp -s "$work/want" "$work/got" || fail "locate of a million points differs"
"$win" locate --scale 5000 --old --degrees - <点.txt | cmp -s - <("$native" locate --scale 5000 --old --degrees - <点.txt) ||
    fail "locate --old of a million points through standard input differs"

# Standard output that is a console gets text through the console, whatever its code page: under
# a terminal, wine's console gives it back as UTF-8. (Bytes written to it as they are would come
# out read in the console's code page.)
if command -v script >/dev/null; then
    screen=$(LANG=C.UTF-8 script -qec "$(printf '%q ' "$win" point 116.1237251 24.5441924 --style new)" /dev/null </dev/null |
        tr -d '\r')
    [[ $screen == *"经度：116 12 37.2510"*"G50H149071"* ]] ||
        fail "console output: $(printf '%s' "$screen" | od -c | head -5)"
fi

[[ $status == 0 ]] && echo "the Windows build: arguments, file names, GBK, a million points, the console"
exit $status
