#!/usr/bin/env python3
"""The C interface against gridvane-cli and PROJ: the same questions, the same answers.

    check_against_cli.py ANSWERS GRIDVANE_CLI

ANSWERS is tests/capi/answers.c built against the installed library. Points at every scale (both
rules, new and old numbers), conversions, sheet bounds, parents, neighbours, region and contained
lists are compared with gridvane-cli; Gauss-Krueger forward and inverse with PROJ (to 1 mm and
1e-8 degrees); the ellipsoids by name with the published constants.
"""
import json
import random
import subprocess
import sys

answers_program, cli = sys.argv[1], sys.argv[2]
DENOMINATORS = [1000000, 500000, 250000, 100000, 50000, 25000, 10000, 5000, 2000, 1000, 500]
failures = []


def fail(what):
    failures.append(what)
    if len(failures) <= 20:
        print("FAIL:", what, file=sys.stderr)


def ask(questions):
    """Each question (a list of fields) gives its answer lines; lists give count + items."""
    text = "".join("\t".join(str(f) for f in q) + "\n" for q in questions)
    out = subprocess.run([answers_program], input=text, capture_output=True, text=True,
                         check=True).stdout.splitlines()
    replies, at = [], 0
    for q in questions:
        if q[0] in ("region", "contained", "cover") and not out[at].startswith("ERR"):
            n = int(out[at])
            replies.append(out[at:at + 1 + n])
            at += 1 + n
        else:
            replies.append([out[at]])
            at += 1
    return replies


def run_cli(*arguments):
    return subprocess.run([cli, *arguments], capture_output=True, text=True)


rng = random.Random(20261213)

# ---- points: random ones over China, and points on sheet edges and corners ----
points = [(rng.uniform(73, 135), rng.uniform(18, 54)) for _ in range(60)]
points += [(117.0, 39.0), (116.25, 39.5), (114.0, 40.0), (120.0, 24.0), (113.03125, 30.5),
           (116.2103475, 39.91), (108.0, 36.0 + 75 / 3600)]
questions, expected = [], []
for lon, lat in points:
    for rule in ("", "w"):
        arguments = ["point", "--degrees", repr(lon), repr(lat), "--format", "json",
                     "--large-scales"]
        if rule:
            arguments.append("--window-rule")
        result = run_cli(*arguments)
        if result.returncode not in (0, 1):
            fail(f"gridvane-cli {' '.join(arguments)}: {result.stderr}")
            continue
        for sheet in json.loads(result.stdout)["sheets"]:
            d = sheet["denominator"]
            # The window's rule is the window's: its eight scales only.
            if rule and d < 5000:
                continue
            questions.append(["locate", repr(lon), repr(lat), d, rule or "-"])
            expected.append(sheet["new"])
            questions.append(["locate", repr(lon), repr(lat), d, (rule + "o")])
            expected.append(sheet["old"] if sheet["old"] is not None else "ERR GV_E_NO_OLD")
located = set()
for q, want, got in zip(questions, expected, ask(questions)):
    got = got[0]
    if want.startswith("ERR"):
        if not got.startswith(want):
            fail(f"{q}: {got}, expected {want}")
    elif got != want:
        fail(f"{q}: {got}, gridvane-cli {want}")
    else:
        located.add(got)

# ---- conversions, bounds, parents, neighbours of the sheets found ----
sheets = sorted(located)
converted = run_cli("convert", *sheets).stdout.splitlines()
replies = ask([["convert", s] for s in sheets])
for s, want, got in zip(sheets, converted, replies):
    large = len(s) > 4 and s[3] in "IJK"
    if large:
        if not got[0].startswith("ERR GV_E_NO_OLD"):
            fail(f"convert {s}: {got[0]}, expected no old number")
    elif got[0] != want:
        fail(f"convert {s}: {got[0]}, gridvane-cli {want}")

new_sheets = [s for s in sheets if "-" not in s]
for s, got in zip(new_sheets, ask([["sheet", s] for s in new_sheets])):
    number, old, d, west, south, east, north = got[0].split()
    rows = run_cli("contained", s, "--scale", d, "--format", "csv").stdout.splitlines()
    if len(rows) != 2:
        fail(f"gridvane-cli contained {s} --scale {d}: {rows}")
        continue
    cli_new, cli_old, *rest = rows[1].split(",")
    bounds = rest[:4]  # west south east north; the sheet index's columns follow
    if [number, old] != [cli_new, cli_old or "-"]:
        fail(f"sheet {s}: {number} {old}, gridvane-cli {cli_new} {cli_old}")
    if [float(v) for v in (west, south, east, north)] != [float(v) for v in bounds]:
        fail(f"sheet {s}: bounds {west} {south} {east} {north}, gridvane-cli {bounds}")

for s, got in zip(new_sheets, ask([["neighbours", s, "-"] for s in new_sheets])):
    cells = json.loads(run_cli("neighbours", s, "--format", "json").stdout or "{}")
    want = " ".join(("-" if cells.get(k, "-1") == "-1" else cells[k])
                    for k in ("nw", "n", "ne", "w", "e", "sw", "s", "se"))
    if got[0] != want:
        fail(f"neighbours {s}: {got[0]}, gridvane-cli {want}")

# A parent is the sheet of the smaller scale that holds the sheet's centre.
for s, got in zip(new_sheets, ask([["parent", s, 100000, "-"] for s in new_sheets])):
    k = "ABCDEFGHIJK".index(s[3])
    if k < 3:
        if not got[0].startswith("ERR GV_E_SCALE"):
            fail(f"parent {s}: {got[0]}, expected a refusal")
        continue
    number, _, d, west, south, east, north = ask([["sheet", s]])[0][0].split()
    centre = ((float(west) + float(east)) / 2, (float(south) + float(north)) / 2)
    want = json.loads(run_cli("point", "--degrees", repr(centre[0]), repr(centre[1]),
                              "--format", "json").stdout)["sheets"][3]["new"]
    if got[0] != want:
        fail(f"parent {s} at 1:100,000: {got[0]}, gridvane-cli's sheet of its centre {want}")

# ---- region and contained lists ----
def compare_list(what, got, cli_arguments):
    result = run_cli(*cli_arguments)
    rows = result.stdout.splitlines()[1:]
    if got[0].startswith("ERR"):
        if result.returncode == 0:
            fail(f"{what}: {got[0]}, gridvane-cli listed {len(rows)}")
        return
    if int(got[0]) != len(rows) or len(got) - 1 != len(rows):
        fail(f"{what}: {got[0]} sheets, gridvane-cli {len(rows)}")
        return
    old = "o" in what.split()[-1]
    for item, row in zip(got[1:], rows):
        number, *bounds, overlap = item.split()[:6]
        cli_new, cli_old, *rest = row.split(",")
        cli_bounds = rest[:4]
        # The share inside the rectangle is the same number in both (the last column).
        if number != (cli_old if old else cli_new) or \
                [float(v) for v in bounds] != [float(v) for v in cli_bounds] or \
                float(overlap) != float(rest[-1]):
            fail(f"{what}: {item}, gridvane-cli {row}")
            return


regions = [(116, 39, 116.5, 39.2, 50000), (116.1, 39.05, 116.2, 39.1, 5000),
           (73.5, 18.2, 135, 53.5, 1000000), (100, 30, 100.01, 30.01, 500),
           (117, 39, 117, 39, 25000), (110.3, 20.1, 110.7, 20.4, 2000)]
for west, south, east, north, d in regions:
    for flags in ("-", "o"):
        if flags == "o" and d < 5000:
            continue
        what = f"region {west} {south} {east} {north} {d} {flags}"
        got = ask([["region", west, south, east, north, d, flags]])[0]
        compare_list(what, got, ["region", "--degrees", str(west), str(south), str(east),
                                 str(north), "--scale", str(d), "--format", "csv"])
for s, d in [("J50D001001", 50000), ("K-49", 100000), ("J50E001001", 5000),
             ("H49H192192", 1000), ("J50A001001", 250000)]:
    for flags in ("-", "o"):
        if flags == "o" and d < 5000:
            continue
        got = ask([["contained", s, d, flags]])[0]
        compare_list(f"contained {s} {d} {flags}", got,
                     ["contained", s, "--scale", str(d), "--format", "csv"])

# ---- ellipsoids by name: the published constants ----
published = {"CGCS2000": (6378137.0, 1 / 298.257222101), "WGS84": (6378137.0, 1 / 298.257223563),
             "Beijing1954": (6378245.0, 1 / 298.3), "Xian1980": (6378140.0, 1 / 298.257)}
for name, (a, f) in published.items():
    got = ask([["ellipsoid", name]])[0][0].split()
    if abs(float(got[0]) - a) > 1e-6 or abs(float(got[1]) - f) > 1e-15:
        fail(f"ellipsoid {name}: {got}, published {a} {f}")

# ---- sheet parameters: the params command's JSON, on each ellipsoid, new and old ----
for number in ("J50E001001", "K-49-144-D", "H49D012012", "J50G064064", "G50H149071", "J50I130202"):
    for name in ("CGCS2000", "Beijing1954", "1980西安坐标系", "WGS84"):
        for flags in ("", "o"):
            arguments = ["params", number, "--ellipsoid", name, "--format", "json"]
            if flags:
                arguments.append("--old")
            want = run_cli(*arguments)
            got = ask([["params", number, name, flags or "-"]])[0][0]
            if want.returncode != 0:
                # No old number for a large scale: refused by both.
                if not got.startswith("ERR GV_E_NO_OLD"):
                    fail(f"params {number} {name} {flags}: {got[:80]}, cli refuses")
            elif got != want.stdout.strip():
                fail(f"params {number} {name} {flags}: {got[:80]}, cli {want.stdout[:80]}")
for bad in (["X99", "CGCS2000", "-"], ["J50E001001", "no such", "-"], ["J50I130202", "CGCS2000", "o"]):
    got = ask([["params", *bad]])[0][0]
    if not got.startswith("ERR"):
        fail(f"params {bad}: {got[:80]}")

# ---- Gauss-Krueger against PROJ ----
PROJ_ELLIPSOIDS = {"CGCS2000": "+ellps=GRS80", "Beijing1954": "+ellps=krass",
                   "Xian1980": "+a=6378140 +rf=298.257"}
for name, ellps in PROJ_ELLIPSOIDS.items():
    for _ in range(15):
        cm = rng.choice([75, 81, 87, 93, 99, 105, 111, 117, 123, 129, 135, 114, 120])
        lon, lat = cm + rng.uniform(-3, 3), rng.uniform(18, 54)
        proj = subprocess.run(["proj", "-f", "%.6f", f"+proj=tmerc", f"+lon_0={cm}", "+k=1",
                               "+x_0=500000", "+y_0=0", *ellps.split()],
                              input=f"{lon!r} {lat!r}\n", capture_output=True, text=True,
                              check=True).stdout.split()
        easting, northing = float(proj[0]), float(proj[1])
        x, y, _ = (float(v) for v in ask([["forward", name, cm, repr(lon), repr(lat)]])[0][0]
                   .split())
        if abs(x - northing) > 0.001 or abs(y - easting) > 0.001:
            fail(f"forward {name} {cm} {lon} {lat}: {x} {y}, PROJ {northing} {easting}")
        back = ask([["inverse", name, cm, repr(x), repr(y)]])[0][0].split()
        if abs(float(back[0]) - lon) > 1e-8 or abs(float(back[1]) - lat) > 1e-8:
            fail(f"inverse {name} {cm} {x} {y}: {back[:2]}, expected {lon} {lat}")

print(f"{len(questions)} located, {len(sheets)} sheets converted and read, "
      f"{len(regions)} regions, 5 contained lists: {len(failures)} differences")
sys.exit(1 if failures else 0)
