#!/usr/bin/env bash
# The cost of gv_sheet in SQL: SELECT count(gv_sheet(lon, lat, 50000)) over 1,000,000 rows
# against SELECT count(floor(lon * 4)::int) over the same rows, in one server of its own, one
# process (no parallel workers), medians of 7 runs taken in turn. Prints the extra cost a row.
#   postgres_bench.sh BUILD_DIR
# With GRIDVANE_BENCH_SMALL set: 10,000 rows, one run (make test does so).
set -euo pipefail
export BENCH_ROWS=${GRIDVANE_BENCH_SMALL:+10000} BENCH_RUNS=${GRIDVANE_BENCH_SMALL:+1}
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
exec bash "$here/../tests/postgres/throwaway_server.sh" "$build/postgres" "$build" -- bash -c '
psql -X -q -v ON_ERROR_STOP=1 <<SQL
CREATE EXTENSION gridvane;
CREATE TABLE points AS
    SELECT 73 + random() * 62 AS lon, 18 + random() * 36 AS lat
    FROM generate_series(1, ${BENCH_ROWS:-1000000});
VACUUM ANALYZE points;
SQL
runs=${BENCH_RUNS:-7}
rows=${BENCH_ROWS:-1000000}
times() {
    psql -X -q -c "SET max_parallel_workers_per_gather = 0" -c "\\timing on" \
        -c "SELECT count(gv_sheet(lon, lat, 50000)) FROM points" \
        -c "SELECT count(floor(lon * 4)::int) FROM points" | awk "/^Time:/ { print \$2 }"
}
times >/dev/null # warm: the table in the buffers, the library loaded
sheet=() base=()
for i in $(seq $runs); do
    read -r s b < <(times | tr "\n" " ")
    sheet+=("$s") base+=("$b")
done
median() { printf "%s\n" "$@" | sort -g | awk "{ v[NR] = \$1 } END { print v[int((NR + 1) / 2)] }"; }
ms=$(median "${sheet[@]}") mb=$(median "${base[@]}")
echo "count(gv_sheet(lon, lat, 50000)): $ms ms; count(floor(lon * 4)::int): $mb ms ($rows rows, medians of $runs)"
awk -v s="$ms" -v b="$mb" -v n="$rows" "BEGIN { printf \"gv_sheet costs %.3f µs a row more (goal: at most 1)\\n\", (s - b) * 1000 / n }"
'
