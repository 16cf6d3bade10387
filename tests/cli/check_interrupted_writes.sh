#!/usr/bin/env bash
# gridvane-cli interrupted while it writes: 200 SIGKILL, 100 SIGINT and 100 SIGTERM at random
# moments of `region -o` and `convert --file`. Each run must leave the target either as it was
# or whole, and nothing beside it. A SIGKILL cannot be caught: where the file system makes
# unnamed temporaries it leaves nothing unless it lands in the few system calls between naming
# the whole file and renaming it over the target; whatever it leaves, the next run that writes
# the same target removes.
#   check_interrupted_writes.sh <gridvane-cli>
set -uo pipefail
set -m # background jobs keep SIGINT, as a command started from a terminal does
cli=$1
work=$(mktemp -d)
# Only this shell removes the folder: a job forked to run the tool is a copy of this shell until
# it runs the tool, and a signal that reaches it in that moment would run the copy's EXIT trap
# (bash runs it on SIGTERM and SIGINT too) and take the folder from under the test.
main=$BASHPID
trap '[[ $BASHPID == "$main" ]] && rm -rf "$work"' EXIT
cd "$work" || exit 1

mkdir region convert
# The whole outputs, written without interruption.
"$cli" region 100 30 105 35 --scale 5000 --format csv -o whole.csv || exit 1
awk 'BEGIN { srand(7); for (i = 0; i < 300000; ++i)
    printf "K49G%03d%03d\r\n", 1 + int(rand() * 96), 1 + int(rand() * 96) }' > convert/sheets.txt
"$cli" convert --file convert/sheets.txt > /dev/null || exit 1
mv convert/sheetsNew.txt wholeNew.txt

# Whether the file system gives unnamed temporaries: a SIGKILL leaves nothing only then.
unnamed=1
python3 - "$work/region" <<'PY' || unnamed=0
import os, sys
os.close(os.open(sys.argv[1], os.O_TMPFILE | os.O_WRONLY, 0o600))
PY

failures=0
runs=0
killed_leftovers=0
check() { # what target whole signal
    local what=$1 target=$2 whole=$3 sig=$4
    if ! { [[ $(cat "$target") == old ]] || cmp -s "$target" "$whole"; }; then
        echo "$what, SIG$sig: the target is neither the old file nor the whole new one" >&2
        failures=$((failures + 1))
    fi
    local left
    left=$(ls -A "$(dirname "$target")" | grep -v -x -e "$(basename "$target")" -e sheets.txt)
    [[ -n $left ]] || return 0
    if [[ $sig == KILL ]]; then
        killed_leftovers=$((killed_leftovers + 1))
        return 0 # the next run of the same command must sweep it (see swept)
    fi
    echo "$what, SIG$sig: left beside the target: $left" >&2
    failures=$((failures + 1))
    rm -f "$(dirname "$target")"/*.tmp*
}
swept() { # what target, then the command: an uninterrupted run leaves only the target
    local what=$1 target=$2
    shift 2
    "$@" > /dev/null 2>&1
    local left
    left=$(ls -A "$(dirname "$target")" | grep -v -x -e "$(basename "$target")" -e sheets.txt)
    if [[ -n $left ]]; then
        echo "$what: a whole run left beside the target: $left" >&2
        failures=$((failures + 1))
        rm -f "$(dirname "$target")"/*.tmp*
    fi
}
interrupt() { # signal, then the command
    local sig=$1
    shift
    "$@" > /dev/null 2>&1 &
    local pid=$!
    # A moment within the run's length (about 0.1 s here), some after its end.
    sleep "0.$(printf '%03d' $((RANDOM % 150)))"
    kill -s "$sig" "$pid" 2> /dev/null
    wait "$pid" 2> /dev/null
    runs=$((runs + 1))
}
for sig in KILL KILL INT TERM; do
    for ((i = 0; i < 50; ++i)); do
        echo old > region/list.csv
        interrupt "$sig" "$cli" region 100 30 105 35 --scale 5000 --format csv -o region/list.csv
        check "region -o" region/list.csv whole.csv "$sig"
        [[ $sig == KILL ]] && swept "region -o" region/list.csv \
            "$cli" region 100 30 105 35 --scale 5000 --format csv -o region/list.csv
        echo old > convert/sheetsNew.txt
        interrupt "$sig" "$cli" convert --file convert/sheets.txt
        check "convert --file" convert/sheetsNew.txt wholeNew.txt "$sig"
        [[ $sig == KILL ]] && swept "convert --file" convert/sheetsNew.txt \
            "$cli" convert --file convert/sheets.txt
    done
done
echo "$runs interrupted runs (unnamed temporaries: $unnamed;" \
    "SIGKILL leftovers, all swept by the next run: $killed_leftovers), $failures faults"
((failures == 0))
