#!/usr/bin/env python3
"""gridvane-cli cover on the files GIS users have, through GDAL: the same survey area as GeoJSON,
a GBK Shapefile in a CGCS2000 Gauss-Krueger zone (EPSG:4527), a GeoPackage in EPSG:4490, KML and
DXF (made here by ogr2ogr) gives the same sheets; the GeoPackage and Shapefile outputs open in
ogrinfo with EPSG:4490, valid polygons and every column, a Chinese attribute kept; bad input is
refused with a message naming the file, exit 2 and nothing written.

    check_cover_gis.py GRIDVANE_CLI
"""
import csv
import io
import json
import math
import os
import random
import shutil
import sqlite3
import subprocess
import sys
import tempfile

cli = os.path.abspath(sys.argv[1])
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what, file=sys.stderr)


def run(*args, **kw):
    return subprocess.run([str(a) for a in args], capture_output=True, **kw)


def sheets(path, *extra):
    r = run(cli, "cover", path, "--scale", "50000", "--format", "csv", *extra)
    if r.returncode != 0:
        fail(f"{path}: exit {r.returncode} {r.stderr.decode()}")
        return []
    return [row["new"] for row in csv.DictReader(io.StringIO(r.stdout.decode()))]


with tempfile.TemporaryDirectory() as d:
    os.chdir(d)
    ring = []
    for i in range(300):
        a = 2 * math.pi * i / 300
        r = 0.3 * (0.8 + 0.15 * math.sin(5 * a))
        ring.append([116.4 + r * math.cos(a), 39.9 + 0.8 * r * math.sin(a)])
    ring.append(ring[0])
    with open("area.geojson", "w", encoding="utf-8") as f:
        json.dump({"type": "FeatureCollection", "features": [
            {"type": "Feature", "properties": {"名称": "测区甲"},
             "geometry": {"type": "Polygon", "coordinates": [ring]}}]}, f, ensure_ascii=False)
    made = [
        ["-f", "GPKG", "area.gpkg", "area.geojson", "-a_srs", "EPSG:4490"],
        ["-f", "ESRI Shapefile", "gk.shp", "area.geojson", "-s_srs", "EPSG:4490", "-t_srs",
         "EPSG:4527", "-lco", "ENCODING=GBK"],
        ["-f", "KML", "area.kml", "area.geojson"],
        ["-f", "DXF", "area.dxf", "area.geojson"],
    ]
    for m in made:
        run("ogr2ogr", *m, check=True)
    want = sheets("area.geojson")
    if len(want) < 5:
        fail(f"the area covers {want}")
    for path in ("area.gpkg", "gk.shp", "area.kml", "area.dxf"):
        got = sheets(path)
        if got != want:
            fail(f"{path}: {got} against {want}")
    # A file GDAL reads through a virtual path, inside a zip archive.
    import zipfile
    with zipfile.ZipFile("area.zip", "w") as z:
        z.write("area.geojson")
    got = sheets("/vsizip/area.zip/area.geojson")
    if got != want:
        fail(f"/vsizip/: {got} against {want}")
    r = run(cli, "cover", "/vsizip/area.zip/none.geojson", "--scale", "50000")
    if r.returncode != 2 or "none.geojson" not in r.stderr.decode():
        fail(f"/vsizip/ without the file: exit {r.returncode} {r.stderr.decode()!r}")
    with open("gk.cpg") as f:
        if f.read().strip() != "GBK":
            fail("the Shapefile made for the test is not GBK")
    # The same GBK Shapefile without its .cpg (as many made on Chinese Windows come): its names
    # are read by the program's rule for text of no stated encoding, so the CSV holds UTF-8.
    for part in ("shp", "shx", "dbf", "prj"):
        shutil.copy(f"gk.{part}", f"gk_no_cpg.{part}")
    r = run(cli, "cover", "gk_no_cpg.shp", "--scale", "50000", "--each", "--id-field", "名称",
            "--format", "csv")
    names = {row["feature"] for row in csv.DictReader(io.StringIO(r.stdout.decode("utf-8",
                                                                                  "replace")))}
    if r.returncode != 0 or names != {"测区甲"}:
        fail(f"a GBK Shapefile without .cpg: exit {r.returncode}, names {names!r}")

    # Sheet indexes as GeoPackage and Shapefile: the CRS of the area's datum, valid polygons,
    # every column, the feature's Chinese name.
    columns = ["new", "old", "scale", "west", "south", "east", "north", "row", "col", "map1m",
               "zone6", "zone3", "relation", "overlap", "feature",
               "nw", "n", "ne", "w", "e", "sw", "s", "se"]
    for out in ("index.gpkg", "index.shp"):
        fmt = "gpkg" if out.endswith("gpkg") else "shp"
        r = run(cli, "cover", "gk.shp", "--scale", "50000", "--each", "--id-field", "名称",
                "--neighbours", "--format", fmt, "-o", out)
        if r.returncode != 0:
            fail(f"{out}: exit {r.returncode} {r.stderr.decode()}")
            continue
        info = run("ogrinfo", "-so", "-al", out).stdout.decode()
        if 'ID["EPSG",4490]' not in info:
            fail(f"{out}: not EPSG:4490")
        for c in columns:
            if f"\n{c}: " not in info:
                fail(f"{out}: no column {c}")
        # A GeoPackage's layer is "sheets", whatever the file's name (queried unquoted: the
        # file's stem "index" would be an SQL keyword); a Shapefile's is its file.
        layer = "sheets" if fmt == "gpkg" else os.path.splitext(out)[0]
        geometry = "geom" if fmt == "gpkg" else "geometry"
        sql = (f"SELECT COUNT(*) AS n, SUM(ST_IsValid({geometry})) AS valid, "
               f"SUM(feature = '测区甲') AS named FROM "
               + (layer if fmt == "gpkg" else f'"{layer}"'))
        q = run("ogrinfo", "-q", "-dialect", "sqlite", "-sql", sql, out).stdout.decode()
        values = {}
        for line in q.splitlines():
            if " (Integer) = " in line:
                name, value = line.strip().split(" (Integer) = ")
                values[name] = value
        if not (values.get("n") == values.get("valid") == values.get("named") == str(len(want))):
            fail(f"{out}: {values}, {len(want)} sheets")

    # region and contained write the same sheet index.
    for args in (["region", "116", "39", "117", "40", "--degrees", "--scale", "50000"],
                 ["contained", "J50D003005", "--scale", "10000"]):
        r = run(cli, *args, "--format", "shp", "-o", "list.shp")
        info = run("ogrinfo", "-so", "-al", "list.shp").stdout.decode()
        count = 24 if args[0] == "region" else 64
        if r.returncode != 0 or f"Feature Count: {count}\n" not in info or \
                'ID["EPSG",4490]' not in info or "\noverlap: Real" not in info:
            fail(f"{args[0]} --format shp: exit {r.returncode}, {info[:300]!r}")

    # locate writes its points as GeoPackage and Shapefile layers: every record, its point, its
    # columns and the sheets the CSV output gives. Thousands of points, every ninth off the grid
    # (a row without a geometry), so that the rows are written in several batches and a last
    # part of one.
    random.seed(20261214)
    with open("points.csv", "w", encoding="utf-8") as f:
        f.write("点号,lon,lat\nP1,116.2103475,24.9116456\nP2,115.499923611,28.806660556\n"
                "P3,200,1\n")
        for k in range(4, 5002):
            lon = 200 if k % 9 == 0 else round(random.uniform(73, 135), 7)
            f.write(f"P{k},{lon},{round(random.uniform(18, 54), 7)}\n")
    csv_out = run(cli, "locate", "--scale", "50000,10000", "--format", "csv", "points.csv")
    want_rows = list(csv.DictReader(io.StringIO(csv_out.stdout.decode())))
    for out in ("points.gpkg", "points_layer.shp"):
        fmt = "gpkg" if out.endswith("gpkg") else "shp"
        r = run(cli, "locate", "--scale", "50000,10000", "--format", fmt, "-o", out, "points.csv")
        if r.returncode != 1:  # P3 lies off the grid
            fail(f"locate {out}: exit {r.returncode} {r.stderr.decode()}")
            continue
        got = run("ogr2ogr", "-f", "CSV", "/vsistdout/", out, "-lco", "GEOMETRY=AS_XY")
        rows = list(csv.DictReader(io.StringIO(got.stdout.decode())))
        names = ("sheet_50000", "sheet_10000") if fmt == "gpkg" else ("S50000", "S10000")
        if len(rows) != len(want_rows):
            fail(f"locate {out}: {len(rows)} points of {len(want_rows)}")
            continue
        for want, row in zip(want_rows, rows):
            if row["点号"] != want["点号"] or \
                    (row[names[0]], row[names[1]]) != (want["sheet_50000"], want["sheet_10000"]):
                fail(f"locate {out}: {row} against {want}")
            if want["sheet_50000"] and (float(row["X"]) != float(want["lon"]) or
                                        float(row["Y"]) != float(want["lat"])):
                fail(f"locate {out}: point {row['X']} {row['Y']} against {want}")

    # A GeoPackage's spatial index: SQLite's own check passes, every feature with a geometry is
    # in it with a box holding the feature's, a search of the index finds exactly the features
    # whose bounds meet a window, its triggers and registration are those GDAL writes (a copy
    # made by ogr2ogr is the reference), and it stays right when GDAL edits the layer. The
    # region at 1:5,000 makes a tree of three levels.
    r = run(cli, "region", "110", "30", "112", "32", "--degrees", "--scale", "5000", "--format",
            "gpkg", "-o", "big.gpkg")
    if r.returncode != 0:
        fail(f"region big.gpkg: exit {r.returncode} {r.stderr.decode()}")
    run("ogr2ogr", "-f", "GPKG", "copy.gpkg", "big.gpkg", check=True)

    def schema(path, layer):
        db = sqlite3.connect(path)
        triggers = sorted(sql.replace(layer, "LAYER") for (sql,) in db.execute(
            "SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'rtree%'"))
        extensions = sorted(tuple(str(v).replace(layer, "LAYER") for v in row) for row in
                            db.execute("SELECT * FROM gpkg_extensions "
                                       "WHERE extension_name = 'gpkg_rtree_index'"))
        return triggers, extensions

    # The rows as GDAL would write them: its copy re-encodes every geometry, and keeps the
    # extent and the count of its own.
    def rows(path):
        db = sqlite3.connect(path)
        return (db.execute('SELECT fid, geom, new, overlap FROM sheets ORDER BY fid').fetchall(),
                db.execute("SELECT min_x, min_y, max_x, max_y, srs_id FROM gpkg_contents "
                           "WHERE table_name = 'sheets'").fetchall(),
                db.execute("SELECT feature_count FROM gpkg_ogr_contents "
                           "WHERE table_name = 'sheets'").fetchall())

    ours, gdal = rows("big.gpkg"), rows("copy.gpkg")
    if len(ours[0]) != 6144 or ours != gdal:
        fail(f"big.gpkg: {len(ours[0])} rows, extent {ours[1]}, count {ours[2]}; GDAL's copy "
             f"{len(gdal[0])}, {gdal[1]}, {gdal[2]}; first rows {ours[0][:1]} {gdal[0][:1]}")
    if schema("big.gpkg", "sheets") != schema("copy.gpkg", "sheets") or \
            not schema("big.gpkg", "sheets")[0]:
        fail(f"spatial index schema {schema('big.gpkg', 'sheets')} against GDAL's "
             f"{schema('copy.gpkg', 'sheets')}")
    random.seed(20261213)
    for path, layer, edit in (("big.gpkg", "sheets", True), ("index.gpkg", "sheets", False),
                              ("points.gpkg", "points", False)):
        if edit:
            run("ogrinfo", "-q", path, "-sql", f'DELETE FROM "{layer}" WHERE fid % 7 = 3',
                check=True)
            run("ogrinfo", "-q", path, "-sql",
                f'UPDATE "{layer}" SET geom = (SELECT geom FROM "{layer}" WHERE fid = 1) '
                f"WHERE fid = 2", check=True)
        db = sqlite3.connect(path)
        rtree = f"rtree_{layer}_geom"
        check = db.execute(f"SELECT rtreecheck('{rtree}')").fetchone()[0]
        if check != "ok":
            fail(f"{path}: rtreecheck says {check}")
        boxes = dict((fid, (minx, maxx, miny, maxy)) for fid, minx, maxx, miny, maxy in
                     db.execute(f'SELECT id, minx, maxx, miny, maxy FROM "{rtree}"'))
        if layer == "points":
            truth = {fid: (x, x, y, y) for fid, x, y in db.execute(
                "SELECT fid, CAST(lon AS REAL), CAST(lat AS REAL) FROM points")}
            truth = {fid: b for fid, b in truth.items() if b[0] <= 180}  # P3 has no point
        else:
            truth = {fid: (w, e, s, n) for fid, w, e, s, n in db.execute(
                f'SELECT fid, west, east, south, north FROM "{layer}"')}
        if edit:
            truth[2] = truth[1]
        if set(boxes) != set(truth):
            fail(f"{path}: the index holds {len(boxes)} features, the layer {len(truth)}")
            continue
        def ulp(v):  # single precision's step at v: a box is rounded outwards by less
            return 2.0 ** (math.frexp(abs(v))[1] - 24)
        for fid, (minx, maxx, miny, maxy) in truth.items():
            b = boxes[fid]
            if not (b[0] <= minx <= b[0] + ulp(minx) and maxx <= b[1] <= maxx + ulp(maxx) and
                    b[2] <= miny <= b[2] + ulp(miny) and maxy <= b[3] <= maxy + ulp(maxy)):
                fail(f"{path}: feature {fid} box {b} against {(minx, maxx, miny, maxy)}")
                break
        xs = [v for b in truth.values() for v in b[:2]]
        ys = [v for b in truth.values() for v in b[2:]]
        for _ in range(40):
            x0, x1 = sorted(random.uniform(min(xs), max(xs)) for _ in range(2))
            y0, y1 = sorted(random.uniform(min(ys), max(ys)) for _ in range(2))
            want = {fid for fid, (a, b, c, d) in truth.items()
                    if a <= x1 and b >= x0 and c <= y1 and d >= y0}
            got = {fid for (fid,) in db.execute(
                f'SELECT id FROM "{rtree}" WHERE minx <= ? AND maxx >= ? AND miny <= ? '
                f"AND maxy >= ?", (x1, x0, y1, y0))}
            if got != want:
                fail(f"{path}: window {(x0, y0, x1, y1)} finds {len(got)}, {len(want)} meet it")
                break

    # Ended while writing: SIGTERM and SIGHUP leave the old target and no temporary; SIGKILL
    # leaves its temporaries, which the next writer of the target removes. Each signal is sent
    # once the temporary is there, so that it lands in the middle of the writing.
    import glob
    import signal
    import time
    for out, fmt in (("ended.gpkg", "gpkg"), ("ended.shp", "shp")):
        with open(out, "w") as f:
            f.write("old")
        for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGKILL):
            p = subprocess.Popen([cli, "region", "100", "25", "110", "35", "--degrees", "--scale",
                                  "5000", "--format", fmt, "-o", out],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            deadline = time.time() + 30
            while not glob.glob(out + ".tmp*") and p.poll() is None and time.time() < deadline:
                time.sleep(0.005)
            p.send_signal(sig)
            p.wait()
            left = glob.glob(out + ".tmp*")
            if p.returncode != -sig:
                fail(f"{out}: signal {sig} ended the writer with {p.returncode}")
            if open(out).read() != "old":
                fail(f"{out}: signal {sig} replaced the target")
            if (sig == signal.SIGKILL) != bool(left):
                fail(f"{out}: signal {sig} left {left}")
        r = run(cli, "contained", "J50D003005", "--scale", "10000", "--format", fmt, "-o", out)
        left = glob.glob(out + ".tmp*")
        if r.returncode != 0 or left:
            fail(f"{out}: the next writer exits {r.returncode} and leaves {left}")

    # Refused, named, exit 2, nothing written.
    for part in ("shp", "dbf", "prj"):
        run("cp", f"gk.{part}", f"noshx.{part}", check=True)
    with open("unknown.shp", "wb") as f:
        f.write(open("gk.shp", "rb").read())
    for part in ("shx", "dbf"):
        run("cp", f"gk.{part}", f"unknown.{part}", check=True)
    with open("unknown.prj", "w") as f:
        f.write('PROJCS["made up",GEOGCS["x",DATUM["y",SPHEROID["z",1,0]],PRIMEM["G",0],'
                'UNIT["d",0.0174532925199433]],PROJECTION["No_Such_Projection"],UNIT["m",1]]')
    run("ogr2ogr", "-f", "GPKG", "line.gpkg", "area.geojson", "-nlt", "LINESTRING", check=True)
    with open("bowtie.geojson", "w") as f:
        f.write('{"type":"Polygon","coordinates":[[[116,39],[117,40],[117,39],[116,40],[116,39]]]}')
    cases = [
        ("noshx.shp", []),
        ("unknown.shp", []),
        ("area.gpkg", ["--where", "名称 = '没有'"]),
        ("area.gpkg", ["--layer", "nope"]),
        ("line.gpkg", []),
        ("bowtie.geojson", []),
        ("area.gpkg", ["--scale", "500", "--max-sheets", "1000"]),
        ("gk.shp", ["--s-crs", "EPSG:4490"]),
    ]
    for path, extra in cases:
        r = run(cli, "cover", path, "--format", "gpkg", "-o", "refused.gpkg",
                *(extra if "--scale" in extra else ["--scale", "50000"] + extra))
        message = r.stderr.decode()
        if r.returncode != 2 or not message or os.path.exists("refused.gpkg"):
            fail(f"{path} {extra}: exit {r.returncode}, message {message!r}, "
                 f"file left {os.path.exists('refused.gpkg')}")
        elif path not in message and "--max-sheets" not in message:
            fail(f"{path} {extra}: the message does not name the file: {message!r}")
    # A layer whose rows cannot all be written (here, past a file size limit of 1 MiB; a full
    # disk alike): exit 2, the file named with SQLite's reason, nothing left. Small layers fail
    # as they are committed; the region's 18,432 sheets outgrow SQLite's cache, so that a write
    # of the rows themselves fails.
    import resource
    import signal

    def small_files():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))
    for command in (["cover", "area.gpkg", "--scale", "1000"],
                    ["region", "110", "30", "114", "33", "--degrees", "--scale", "5000"]):
        if os.path.exists("cut.gpkg"):
            os.remove("cut.gpkg")
        r = subprocess.run([cli, *command, "--format", "gpkg", "-o", "cut.gpkg"],
                           capture_output=True, preexec_fn=small_files)
        message = r.stderr.decode().strip()
        reason = message.partition("cut.gpkg（")[2]
        if r.returncode != 2 or not reason.endswith("）") or "not an error" in reason or \
                os.path.exists("cut.gpkg"):
            fail(f"{command[0]} past the size limit: exit {r.returncode}, message {message!r}, "
                 f"file left {os.path.exists('cut.gpkg')}")
    # Surveyors' X and Y (metres, --s-crs) are numbers in a GeoPackage, not text; a value that
    # is none is null, its record refused.
    with open("xy.csv", "w", encoding="utf-8") as f:
        f.write("点号,X,Y\nA1,4373420.419,39512672.782\nA2,坏,39512672.782\n")
    r = run(cli, "locate", "--s-crs", "EPSG:4527", "--scale", "10000", "--format", "gpkg",
            "-o", "xy.gpkg", "xy.csv")
    with sqlite3.connect("xy.gpkg") as c:
        got = c.execute('SELECT "点号", typeof(X), X, typeof(Y) FROM points ORDER BY fid').fetchall()
    if r.returncode != 1 or got != [("A1", "real", 4373420.419, "real"),
                                     ("A2", "null", None, "real")]:
        fail(f"X/Y into a GeoPackage: exit {r.returncode}, rows {got}")

    # A GeoPackage held open by another program (QGIS edits in WAL mode) is refused with the
    # file named, exit 2, and left as it was; once closed it is replaced, and the new file
    # passes SQLite's integrity check with no old table in it. SQLite finds a journal by its
    # name, so one left beside the target would otherwise be played into the new file.
    def integrity(path):
        with sqlite3.connect(path) as c:
            return c.execute("PRAGMA integrity_check").fetchone()[0], \
                [r[0] for r in c.execute("SELECT name FROM sqlite_master WHERE type='table'")]

    def make_old(path, journal_mode):
        for suffix in ("", "-wal", "-shm", "-journal"):
            if os.path.exists(path + suffix):
                os.remove(path + suffix)
        c = sqlite3.connect(path, isolation_level=None)
        c.execute(f"PRAGMA journal_mode={journal_mode}")
        c.execute("CREATE TABLE old_table(a TEXT)")
        c.executemany("INSERT INTO old_table VALUES (?)", [("x" * 500,)] * 2000)
        return c

    cover_gpkg = [cli, "cover", "area.geojson", "--scale", "50000", "--format", "gpkg", "-o"]
    holder = make_old("held.gpkg", "WAL")
    holder.execute("INSERT INTO old_table VALUES ('written while held')")
    r = subprocess.run(cover_gpkg + ["held.gpkg"], capture_output=True)
    if r.returncode != 2 or "held.gpkg" not in r.stderr.decode():
        fail(f"a GeoPackage held open: exit {r.returncode} {r.stderr.decode()!r}")
    if holder.execute("SELECT count(*) FROM old_table").fetchone()[0] != 2001:
        fail("the held GeoPackage lost its rows")
    holder.close()
    r = subprocess.run(cover_gpkg + ["held.gpkg"], capture_output=True)
    check, tables = integrity("held.gpkg")
    if r.returncode != 0 or check != "ok" or "old_table" in tables or "sheets" not in tables:
        fail(f"the GeoPackage once closed: exit {r.returncode} {r.stderr.decode()!r}, "
             f"integrity {check}, tables {tables}")
    left = [n for n in os.listdir(".") if n.startswith("held.gpkg-")]
    if left:
        fail(f"journals left beside the new GeoPackage: {left}")

    # A rollback journal left by a writer that died in a transaction (a hot journal): it is
    # rolled back into its own database and removed, never played into the new file.
    make_old("crashed.gpkg", "DELETE").close()
    child = os.fork()
    if child == 0:
        c = sqlite3.connect("crashed.gpkg", isolation_level=None)
        c.execute("PRAGMA cache_size=1")
        c.execute("BEGIN")
        c.execute("UPDATE old_table SET a = 'changed'")
        os._exit(0)  # dies holding the transaction: the journal stays, hot
    os.waitpid(child, 0)
    if not os.path.exists("crashed.gpkg-journal"):
        fail("the test could not leave a hot journal")
    r = subprocess.run(cover_gpkg + ["crashed.gpkg"], capture_output=True)
    check, tables = integrity("crashed.gpkg")
    if r.returncode != 0 or check != "ok" or tables.count("sheets") != 1 or \
            os.path.exists("crashed.gpkg-journal"):
        fail(f"a GeoPackage with a stale journal: exit {r.returncode} {r.stderr.decode()!r}, "
             f"integrity {check}, tables {tables}")

    left = [n for n in os.listdir(".") if "tmp" in n]
    if left:
        fail(f"temporaries left: {left}")

print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
