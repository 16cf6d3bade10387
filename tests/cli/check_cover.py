#!/usr/bin/env python3
"""gridvane-cli cover against GEOS (through shapely) as the oracle: for survey areas given as
GeoJSON files (a county-sized polygon with a hole, a multipolygon, a polygon exactly on a
1:1,000,000 sheet's edges, a thin corridor, two adjacent features), at four scales and in the
three modes, the sheet index lists the sheets GEOS keeps, each with the number its place in the
grid gives, the relation and the share inside (to 1e-9).

    check_cover.py GRIDVANE_CLI
"""
import csv
import io
import json
import math
import os
import subprocess
import sys
import tempfile

from shapely import wkt as shapely_wkt
from shapely.geometry import Point, box, shape
from shapely.ops import unary_union

cli = sys.argv[1]
# Sheet sizes in degrees and the scale letters of the new numbers.
SCALES = {1000000: (6, 4, "A"), 250000: (1.5, 1, "C"), 50000: (0.25, 1 / 6, "E"),
          10000: (0.0625, 1 / 24, "G")}
GRID = dict(SCALES)
GRID[2000] = (37.5 / 3600, 25 / 3600, "I")
failures = []


def fail(what):
    failures.append(what)
    if len(failures) <= 20:
        print("FAIL:", what, file=sys.stderr)


def number_of(west, south, denominator):
    """The new number of the sheet whose south-west corner this is, from its place in the grid:
    the 1:1,000,000 row letter and column, then the row (from the north) and column (from the
    west) within that sheet."""
    dlon, dlat, letter = GRID[denominator]
    row1m, col1m = math.floor(south / 4 + 1e-9), math.floor(west / 6 + 1e-9)
    north1m, west1m = (row1m + 1) * 4, col1m * 6
    row = round((north1m - (south + dlat)) / dlat) + 1
    col = round((west - west1m) / dlon) + 1
    return f"{chr(ord('A') + row1m)}{col1m + 31:02d}{letter}{row:03d}{col:03d}"


def oracle(area, denominator, mode):
    dlon, dlat, _ = GRID[denominator]
    minx, miny, maxx, maxy = area.bounds
    sheets = {}
    for i in range(math.floor(miny / dlat), math.ceil(maxy / dlat) + 1):
        for j in range(math.floor(minx / dlon), math.ceil(maxx / dlon) + 1):
            s = box(j * dlon, i * dlat, (j + 1) * dlon, (i + 1) * dlat)
            if mode == "intersects":
                keep = area.relate_pattern(s, "T********")
            elif mode == "within":
                keep = area.covers(s)
            else:
                keep = area.covers(Point((j + 0.5) * dlon, (i + 0.5) * dlat))
            if keep:
                share = area.intersection(s).area / s.area
                sheets[number_of(j * dlon, i * dlat, denominator)] = share
    return sheets


def star(cx, cy, r, n, phase=0.0):
    pts = []
    for i in range(n):
        a = 2 * math.pi * i / n + phase
        rr = r * (0.75 + 0.2 * math.sin(5 * a) + 0.05 * math.cos(13 * a))
        pts.append([cx + rr * math.cos(a), cy + rr * 0.8 * math.sin(a)])
    pts.append(pts[0])
    return pts


def feature(coords, kind="Polygon", fid=None):
    f = {"type": "Feature", "properties": {}, "geometry": {"type": kind, "coordinates": coords}}
    if fid is not None:
        f["id"] = fid
    return f


county = star(116.4, 39.9, 0.45, 400)
hole = list(reversed(star(116.42, 39.88, 0.12, 60, 0.3)))
areas = {
    "county_with_hole": [feature([county, hole])],
    "multipolygon": [feature([[star(115.2, 38.6, 0.2, 50)], [star(117.3, 40.7, 0.15, 40)]],
                             "MultiPolygon")],
    # Exactly the 1:1,000,000 sheet J50: one sheet there, not nine.
    "sheet_j50": [feature([[[114, 36], [120, 36], [120, 40], [114, 40], [114, 36]]])],
    "corridor": [feature([[[115.003, 39.4], [117.9, 40.31], [117.9, 40.3128], [115.003, 39.4028],
                           [115.003, 39.4]]])],
    # Two counties sharing an edge: the sheet index of their union.
    "adjacent": [feature([[[116, 39], [116.52, 39], [116.52, 39.7], [116, 39.7], [116, 39]]], fid="A"),
                 feature([[[116.52, 39], [117.1, 39], [117.1, 39.7], [116.52, 39.7], [116.52, 39]]],
                         fid="B")],
}

with tempfile.TemporaryDirectory() as folder:
    for name, features in areas.items():
        path = os.path.join(folder, name + ".geojson")
        with open(path, "w") as f:
            json.dump({"type": "FeatureCollection", "features": features}, f)
        area = unary_union([shape(f["geometry"]) for f in features])
        for denominator in SCALES:
            if denominator == 10000 and name in ("sheet_j50", "multipolygon"):
                continue  # tens of thousands of sheets: the other areas cover this scale
            for mode in ("intersects", "within", "centre"):
                run = subprocess.run([cli, "cover", path, "--scale", str(denominator), "--mode",
                                      mode, "--format", "csv"], capture_output=True)
                what = f"{name} 1:{denominator} {mode}"
                if run.returncode != 0:
                    fail(f"{what}: exit {run.returncode}: {run.stderr.decode()}")
                    continue
                rows = list(csv.DictReader(io.StringIO(run.stdout.decode())))
                got = {r["new"]: r for r in rows}
                want = oracle(area, denominator, mode)
                if set(got) != set(want):
                    fail(f"{what}: extra {sorted(set(got) - set(want))[:5]} "
                         f"missing {sorted(set(want) - set(got))[:5]}")
                    continue
                for number, share in want.items():
                    r = got[number]
                    if abs(float(r["overlap"]) - share) > 1e-9:
                        fail(f"{what} {number}: overlap {r['overlap']}, GEOS {share!r}")
                    relation = "inside" if share >= 1 - 1e-9 else "partial"
                    if r["relation"] != relation:
                        fail(f"{what} {number}: {r['relation']}, GEOS {relation}")
                    if int(r["scale"]) != denominator or r["map1m"] != number[:3]:
                        fail(f"{what} {number}: scale {r['scale']} map1m {r['map1m']}")
                if name == "sheet_j50" and mode == "intersects" and denominator == 1000000:
                    if list(got) != ["J50A001001"]:
                        fail(f"{what}: {list(got)}")

    # Per feature: each feature's own sheets, named by its id.
    path = os.path.join(folder, "adjacent.geojson")
    run = subprocess.run([cli, "cover", path, "--scale", "50000", "--each", "--format", "csv"],
                         capture_output=True, check=True)
    rows = list(csv.DictReader(io.StringIO(run.stdout.decode())))
    for f in areas["adjacent"]:
        got = {r["new"] for r in rows if r["feature"] == f["id"]}
        want = set(oracle(shape(f["geometry"]), 50000, "intersects"))
        if got != want:
            fail(f"--each {f['id']}: extra {sorted(got - want)[:5]} missing {sorted(want - got)[:5]}")

    # What is refused, before anything is written: a line, a ring crossing itself, too many
    # sheets.
    refused = {
        "line": ('{"type":"LineString","coordinates":[[116,39],[117,40]]}', []),
        "bowtie": ('{"type":"Polygon","coordinates":[[[116,39],[117,40],[117,39],[116,40],[116,39]]]}', []),
        "continent": ('{"type":"Polygon","coordinates":[[[73,18],[135,18],[135,54],[73,54],[73,18]]]}',
                      ["--scale", "500"]),
    }
    for name, (text, extra) in refused.items():
        path = os.path.join(folder, name + ".geojson")
        out = os.path.join(folder, name + ".csv")
        with open(path, "w") as f:
            f.write(text)
        run = subprocess.run([cli, "cover", path, "--format", "csv", "-o", out] +
                             (extra or ["--scale", "50000"]), capture_output=True)
        if run.returncode != 2 or not run.stderr or os.path.exists(out):
            fail(f"{name}: exit {run.returncode}, message {run.stderr.decode()!r}, "
                 f"file left {os.path.exists(out)}")

# --buffer: a pipeline (a line) widened by 500 m. The oracle widens it in a local plane scaled
# from degrees to metres at its middle latitude: the sheets that meet a band of 485 m must be
# listed, and none that does not meet one of 515 m (the plane's scale differs from the
# projection's by far less than 3% over the line).
def widened(line, metres):
    lat0 = sum(y for _, y in line.coords) / len(line.coords)
    kx, ky = 111320 * math.cos(math.radians(lat0)), 110574
    from shapely.affinity import scale
    plane = scale(line, xfact=kx, yfact=ky, origin=(0, 0))
    return scale(plane.buffer(metres, 32), xfact=1 / kx, yfact=1 / ky, origin=(0, 0))


from shapely.geometry import LineString
from shapely.validation import make_valid

pipeline = LineString([(116.02, 39.51), (116.4, 39.73), (116.93, 39.98)])
run = subprocess.run([cli, "cover", "--wkt", pipeline.wkt, "--scale", "10000", "--format", "csv"],
                     capture_output=True)
if run.returncode != 2 or "不是面" not in run.stderr.decode():
    fail(f"a line without --buffer: exit {run.returncode} {run.stderr.decode()!r}")
run = subprocess.run([cli, "cover", "--wkt", pipeline.wkt, "--scale", "2000", "--buffer", "500",
                      "--format", "csv"], capture_output=True)
got = {r["new"] for r in csv.DictReader(io.StringIO(run.stdout.decode()))}
inner, outer = set(oracle(widened(pipeline, 485), 2000, "intersects")), \
    set(oracle(widened(pipeline, 515), 2000, "intersects"))
if not inner <= got <= outer or not inner:
    fail(f"--buffer 500: missing {sorted(inner - got)[:5]} beyond {sorted(got - outer)[:5]}")

# --make-valid: a ring crossing itself is refused with the repair offered, and repaired it
# covers what GEOS's repair covers.
bowtie = "POLYGON ((116 39, 117 40, 117 39, 116 40, 116 39))"
run = subprocess.run([cli, "cover", "--wkt", bowtie, "--scale", "50000"], capture_output=True)
if run.returncode != 2 or "--make-valid" not in run.stderr.decode():
    fail(f"a bowtie: exit {run.returncode} {run.stderr.decode()!r}")
for mode in ("intersects", "within"):
    run = subprocess.run([cli, "cover", "--wkt", bowtie, "--scale", "50000", "--make-valid",
                          "--mode", mode, "--format", "csv"], capture_output=True)
    rows = {r["new"]: float(r["overlap"]) for r in csv.DictReader(io.StringIO(run.stdout.decode()))}
    want = oracle(make_valid(shapely_wkt.loads(bowtie)), 50000, mode)
    if set(rows) != set(want) or any(abs(rows[k] - want[k]) > 1e-9 for k in want):
        fail(f"--make-valid {mode}: {len(rows)} sheets, GEOS {len(want)}")

# --densify: each edge of a sheet's polygon drawn with N points, its corners exact.
run = subprocess.run([cli, "cover", "--wkt", "POLYGON ((116 39, 116.5 39, 116.5 39.3, 116 39.3, 116 39))",
                      "--scale", "100000", "--densify", "5", "--format", "geojson"],
                     capture_output=True)
for f in json.loads(run.stdout.decode())["features"]:
    ring = f["geometry"]["coordinates"][0]
    p = f["properties"]
    corners = [ring[0], ring[4], ring[8], ring[12], ring[16]]
    if len(ring) != 17 or corners != [[p["west"], p["south"]], [p["east"], p["south"]],
                                      [p["east"], p["north"]], [p["west"], p["north"]],
                                      [p["west"], p["south"]]]:
        fail(f"--densify 5: {p['new']} ring {ring}")

# region and contained carry the sheet index's columns after their own: the share of each sheet
# inside the rectangle (GEOS), its place in the grid, whole sheets inside a sheet.
rectangle = box(116.1, 39.1, 116.9, 39.77)
run = subprocess.run([cli, "region", "116.1", "39.1", "116.9", "39.77", "--degrees", "--scale",
                      "50000", "--format", "csv"], capture_output=True, check=True)
rows = list(csv.DictReader(io.StringIO(run.stdout.decode())))
want = {number_of(j * 0.25, i / 6, 50000): rectangle.intersection(
            box(j * 0.25, i / 6, (j + 1) * 0.25, (i + 1) / 6)).area / (0.25 / 6)
        for i in range(234, 239) for j in range(464, 468)}
want = {k: v for k, v in want.items() if v > 0}
if {r["new"] for r in rows} != set(want):
    fail(f"region: {sorted(r['new'] for r in rows)} against {sorted(want)}")
for r in rows:
    share = want.get(r["new"], -1)
    if abs(float(r["overlap"]) - share) > 1e-9 or \
            r["relation"] != ("inside" if share >= 1 - 1e-9 else "partial") or \
            (r["row"], r["col"], r["map1m"]) != (str(int(r["new"][4:7])), str(int(r["new"][7:10])),
                                                 r["new"][:3]) or r["scale"] != "50000":
        fail(f"region {r}")
run = subprocess.run([cli, "contained", "J50D003005", "--scale", "25000", "--format", "geojson"],
                     capture_output=True, check=True)
features = json.loads(run.stdout.decode())["features"]
if len(features) != 16 or any(f["properties"]["relation"] != "inside" or
                              f["properties"]["overlap"] != 1 for f in features):
    fail(f"contained: {[f['properties'] for f in features][:2]}")

print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
