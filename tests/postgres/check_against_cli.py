#!/usr/bin/env python3
"""The SQL functions against gridvane-cli on 100,000 points: every scale, new and old numbers.

Run inside throwaway_server.sh (PGHOST etc. set): check_against_cli.py GRIDVANE_CLI WORK_DIR.
The points are random over China and its seas, plus points exactly on sheet edges and corners
(the edge rule decides them), written with the shortest text that reads back as the same
double, so that both sides read the same numbers.
"""
import csv
import os
import random
import subprocess
import sys

cli, work = sys.argv[1], sys.argv[2]
os.makedirs(work, exist_ok=True)
psql = [os.path.join(os.environ["PG_BINDIR"], "psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1"]
SMALL = [1000000, 500000, 250000, 100000, 50000, 25000, 10000, 5000]
LARGE = [2000, 1000, 500]

rng = random.Random(20261213)
points = [(rng.uniform(73, 135), rng.uniform(18, 54)) for _ in range(99000)]
# On edges and corners of the 1:5,000 grid (1'52.5" by 1'15"), which are edges of every smaller
# scale too.
for _ in range(1000):
    points.append((73 + rng.randrange(0, 62 * 32) * 112.5 / 3600,
                   18 + rng.randrange(0, 36 * 48) * 75 / 3600))
points_csv = os.path.join(work, "points.csv")
with open(points_csv, "w", newline="") as f:
    w = csv.writer(f)
    w.writerow(["id", "lon", "lat"])
    for i, (lon, lat) in enumerate(points):
        w.writerow([i, repr(lon), repr(lat)])


def cli_sheets(arguments):
    out = subprocess.run([cli, "locate", *arguments, "--format", "csv", points_csv],
                         capture_output=True, text=True, check=True).stdout
    rows = list(csv.reader(out.splitlines()))
    return rows[0], {int(r[0]): r for r in rows[1:]}


header_small, by_cli_small = cli_sheets(["--scale", ",".join(map(str, SMALL)),
                                         "--numbers", "new,old"])
header_large, by_cli_large = cli_sheets(["--scale", ",".join(map(str, LARGE))])

columns = []
for s in SMALL:
    columns += [f"gv_sheet(lon, lat, {s})", f"gv_sheet(lon, lat, {s}, true)"]
columns += [f"gv_sheet(lon, lat, {s})" for s in LARGE]
sql_csv = os.path.join(work, "sql.csv")
script = f"""
CREATE EXTENSION IF NOT EXISTS gridvane;
CREATE TEMP TABLE points(id int, lon float8, lat float8);
\\copy points FROM '{points_csv}' WITH (FORMAT csv, HEADER)
\\copy (SELECT id, {", ".join(columns)} FROM points ORDER BY id) TO '{sql_csv}' WITH (FORMAT csv)
"""
subprocess.run(psql, input=script, text=True, check=True)

differences = 0
with open(sql_csv) as f:
    for row in csv.reader(f):
        i = int(row[0])
        want = by_cli_small[i][3:] + by_cli_large[i][3:]
        got = row[1:]
        if got != want:
            differences += 1
            if differences <= 10:
                print(f"point {i} {points[i]}: SQL {got}, gridvane-cli {want}")
print(f"{len(points)} points, {len(SMALL) * 2 + len(LARGE)} answers each: "
      f"{differences} differ")
sys.exit(1 if differences or len(by_cli_small) != len(points) else 0)
