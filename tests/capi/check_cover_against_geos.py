#!/usr/bin/env python3
"""gv_cover against GEOS (through shapely): every sheet of the area's bounding box is tested by
GEOS, and the sheets it keeps must be the sheets the cover lists, in all three modes and with a
minimum share.

    check_cover_against_geos.py ANSWERS

Meets: the sheet's interior meets the area's (DE-9IM T********: touching is not meeting).
Within: the area covers the sheet. Centre: the area covers the sheet's centre. The share is the
sheet's area inside the area over its whole area.
"""
import random
import subprocess
import sys

from shapely import wkt
from shapely.geometry import Point, box

answers_program = sys.argv[1]
SPANS = {1000000: (6, 4), 500000: (3, 2), 250000: (1.5, 1), 100000: (0.5, 1 / 3),
         50000: (0.25, 1 / 6), 25000: (0.125, 1 / 12), 10000: (0.0625, 1 / 24),
         5000: (0.03125, 1 / 48), 2000: (0.03125 / 3, 1 / 144)}
failures = []


def fail(what):
    failures.append(what)
    if len(failures) <= 20:
        print("FAIL:", what, file=sys.stderr)


def star(cx, cy, r, n, rng, jitter=0.45):
    points = []
    for i in range(n):
        a = 2 * 3.141592653589793 * i / n
        rr = r * (1 - jitter * rng.random())
        points.append((cx + rr * __import__("math").cos(a), cy + rr * __import__("math").sin(a)))
    points.append(points[0])
    return points


def ring_text(points):
    return "(" + ", ".join(f"{x!r} {y!r}" for x, y in points) + ")"


rng = random.Random(7)
# Where the area's edges run along sheet edges or through sheet corners, the cases are at scales
# whose sheet edges are exact binary numbers in degrees (1:1,000,000 to 1:250,000, 6 x 4 down to
# 1.5 x 1 degrees), so that "on the edge" means the same to both sides.
cases = [
    # A rectangle exactly on sheet edges: its neighbours only touch it.
    ("POLYGON ((115.5 39, 118.5 39, 118.5 41, 115.5 41, 115.5 39))", 250000),
    # A diamond through sheet corners: its edges pass through the centres of the sheets they
    # halve, which lie on its boundary.
    ("POLYGON ((117 39, 118.5 40, 117 41, 115.5 40, 117 39))", 250000),
    # A hole, and a hole exactly one sheet.
    ("POLYGON ((114 38, 120 38, 120 42, 114 42, 114 38), (115.7 38.6, 118.2 38.6, 118.2 41.3, "
     "115.7 41.3, 115.7 38.6))", 250000),
    ("POLYGON ((114 38, 120 38, 120 42, 114 42, 114 38), (117 39, 118.5 39, 118.5 40, 117 40, "
     "117 39))", 250000),
    # Two polygons, one touching a sheet corner only.
    ("MULTIPOLYGON (((110 30, 110.4 30, 110.2 30.3, 110 30)), ((111 30.5, 111.3 30.9, "
     "110.8 30.8, 111 30.5)))", 50000),
    ("MULTIPOLYGON (((105 30, 106.5 30, 106.5 31, 105 30)), ((106.5 31, 108 31, 108 32, "
     "106.5 31)))", 250000),
    # A sliver along a sheet edge, and one just inside it.
    ("POLYGON ((115.5 39, 118.5 39, 118.5 39.0001, 115.5 39.0001, 115.5 39))", 250000),
    ("POLYGON ((116 39.333, 117 39.333, 117 39.3336, 116 39.3336, 116 39.333))", 100000),
    # A thin diagonal strip.
    ("POLYGON ((100 30, 101 31, 101 31.01, 100 30.01, 100 30))", 50000),
    # Small scales, a large area; a vertex on a sheet's centre.
    ("POLYGON ((75 20, 130 20, 130 50, 100 45, 75 50, 75 20))", 1000000),
]
for _ in range(6):
    cx, cy = rng.uniform(80, 125), rng.uniform(22, 48)
    outer = star(cx, cy, 0.6, 40, rng)
    inner = list(reversed(star(cx, cy, 0.15, 12, rng, 0.2)))
    cases.append(("POLYGON (" + ring_text(outer) + ", " + ring_text(inner) + ")",
                  rng.choice([50000, 25000, 10000])))
cx, cy = 105.3, 33.7
cases.append(("POLYGON " + "(" + ring_text(star(cx, cy, 0.05, 300, rng)) + ")", 2000))

questions = []
for text, d in cases:
    for flags in ("-", "i", "c"):
        for share in (0, 0.3):
            questions.append((text, d, flags, share))
lines = "".join(f"cover\t{d}\t{flags}\t{share}\t{text}\n" for text, d, flags, share in questions)
out = subprocess.run([answers_program], input=lines, capture_output=True, text=True,
                     check=True).stdout.splitlines()

at = 0
listed_total = 0
for text, d, flags, share in questions:
    if out[at].startswith("ERR"):
        fail(f"cover {d} {flags} {share} {text[:60]}: {out[at]}")
        at += 1
        continue
    n = int(out[at])
    items = out[at + 1:at + 1 + n]
    at += 1 + n
    got = {}
    for item in items:
        number, west, south, east, north, overlap = item.split()
        got[(round(float(west) * 3600, 6), round(float(south) * 3600, 6))] = float(overlap)
    area = wkt.loads(text)
    dx, dy = SPANS[d]
    minx, miny, maxx, maxy = area.bounds
    want = {}
    i0, j0 = int(minx // dx) - 1, int(miny // dy) - 1
    i1, j1 = int(maxx // dx) + 1, int(maxy // dy) + 1
    for j in range(j0, j1 + 1):
        for i in range(i0, i1 + 1):
            sheet = box(i * dx, j * dy, (i + 1) * dx, (j + 1) * dy)
            inside = area.intersection(sheet).area / sheet.area
            if flags == "-":
                keep = area.relate_pattern(sheet, "T********")
            elif flags == "i":
                keep = area.covers(sheet)
            else:
                keep = area.covers(Point((i + 0.5) * dx, (j + 0.5) * dy))
            if keep and inside >= share:
                want[(round(i * dx * 3600, 6), round(j * dy * 3600, 6))] = inside
    listed_total += len(got)
    if set(got) != set(want):
        extra = sorted(set(got) - set(want))[:3]
        missing = sorted(set(want) - set(got))[:3]
        fail(f"cover 1:{d} {flags} min {share} of {text[:70]}…: {len(got)} listed, GEOS "
             f"{len(want)}; extra {extra}, missing {missing}")
        continue
    for key, value in want.items():
        if abs(got[key] - value) > 1e-9:
            fail(f"cover 1:{d} {flags} of {text[:50]}: share {got[key]} at {key}, GEOS {value}")
            break

print(f"{len(questions)} covers, {listed_total} sheets listed: {len(failures)} differences")
sys.exit(1 if failures else 0)
