#!/usr/bin/env bash
# The extensions' pg_regress suites (postgres/*/sql against postgres/*/expected) in a server of
# their own. OUTPUT_DIR receives each suite's results and, on a difference, regression.diffs.
#   run_regress.sh EXTENSIONS_DIR LIBRARY_DIR SOURCE_DIR OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
extensions=$1 library=$2 source=$3 output=$4
mkdir -p "$output"
output=$(cd "$output" && pwd)
source=$(cd "$source" && pwd)
exec bash "$here/throwaway_server.sh" "$extensions" "$library" -- bash -c '
    set -e
    regress=$(pg_config --pkglibdir)/pgxs/src/test/regress/pg_regress
    status=0
    for suite in gridvane gridvane_postgis; do
        tests=$(cd "$1/$suite/sql" && ls *.sql | sed "s/\.sql$//" | sort)
        (cd "$1/$suite" && "$regress" --inputdir=. --outputdir="$2/$suite" \
            --bindir="$PG_BINDIR" --host="$PGHOST" --port="$PGPORT" --user="$PGUSER" \
            --dbname="${suite}_regression" $tests) || status=1
        [ -f "$2/$suite/regression.diffs" ] && cat "$2/$suite/regression.diffs"
    done
    exit $status
' regress "$source" "$output"
