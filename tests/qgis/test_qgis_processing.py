"""The QGIS plugin's algorithms run as QGIS users run them: through qgis_process (the program QGIS
ships for scripts and models) with a profile of their own, and through PyQGIS in this process.
Their answers are checked against gridvane-cli, a separate program with its own tests, and read
back through GDAL."""
import csv
import io
import json
import os
import shutil
import subprocess
import zipfile

import numpy as np
import pytest

CLI = os.environ["GRIDVANE_CLI"]
PLUGINS = os.environ["GRIDVANE_QGIS_PLUGINS"]
ZIP = os.environ["GRIDVANE_QGIS_ZIP"]
EXAMPLES = os.environ["GRIDVANE_EXAMPLES"]
AREA = os.path.join(EXAMPLES, "survey_area.geojson")
MODEL = os.path.join(EXAMPLES, "survey_sheets.model3")
# Debian's qgis_process is a shell wrapper that adds --noversioncheck, which 3.22's program does
# not know; the program itself is called.
QGIS_PROCESS = shutil.which("qgis_process.bin") or shutil.which("qgis_process")
INDEX_FLOATS = {"west", "south", "east", "north", "overlap"}


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def cli(*args, stdin=None):
    done = run([CLI, *map(str, args)], input=stdin)
    assert done.returncode in (0, 1), done.stderr
    return done.stdout


def read_layer(path, layer=None):
    """A layer's rows read by GDAL (ogr2ogr to CSV), and its CRS as ogrinfo names it."""
    done = run(["ogr2ogr", "-f", "CSV", "/vsistdout/", path] + ([layer] if layer else []))
    assert done.returncode == 0, done.stderr
    return list(csv.DictReader(io.StringIO(done.stdout)))


def epsg_of(path):
    done = run(["gdalsrsinfo", "-o", "epsg", path])
    assert done.returncode == 0, done.stderr
    return done.stdout.strip()


def same_rows(ours, theirs, key="new", tolerance=1e-9):
    """Two tables equal column by column (numbers to a tolerance), whatever their row order."""
    assert len(ours) == len(theirs)
    by_key = {r[key]: r for r in theirs}
    assert set(by_key) == {r[key] for r in ours}
    for row in ours:
        other = by_key[row[key]]
        for column, value in other.items():
            assert column in row, column
            if column in INDEX_FLOATS:
                assert float(row[column]) == pytest.approx(float(value), abs=tolerance), column
            else:
                assert row[column] == value, (row[key], column)


@pytest.fixture(scope="module")
def qgis(tmp_path_factory):
    """qgis_process with a profile of its own in which the plugin is enabled."""
    home = tmp_path_factory.mktemp("qgis-home")
    env = dict(os.environ, HOME=str(home), QT_QPA_PLATFORM="offscreen",
               XDG_RUNTIME_DIR=str(home / "run"), QGIS_PLUGINPATH=PLUGINS,
               PYTHONDONTWRITEBYTECODE="1")
    (home / "run").mkdir(mode=0o700)
    done = run([QGIS_PROCESS, "plugins", "enable", "gridvane_processing"], env=env)
    assert done.returncode == 0, done.stdout + done.stderr

    def process(algorithm, **parameters):
        args = [QGIS_PROCESS, "--json", "run", algorithm, "--"]
        for name, value in parameters.items():
            if isinstance(value, list):  # a multiple choice: its indexes, comma-separated
                value = ",".join(map(str, value))
            args.append(f"{name}={value}")
        done = run(args, env=env)
        assert done.returncode == 0, done.stderr
        return json.loads(done.stdout)

    process.env = env
    return process


@pytest.fixture(scope="module")
def areas(tmp_path_factory):
    """The example survey area (two townships, one with a hole) as a GeoPackage in CGCS2000
    longitude and latitude, and in CGCS2000 Gauss-Krueger zone 39 with its zone prefix."""
    folder = tmp_path_factory.mktemp("areas")
    geographic, projected = str(folder / "county.gpkg"), str(folder / "county_4527.gpkg")
    for path, options in ((geographic, ["-a_srs", "EPSG:4490"]),
                          (projected, ["-a_srs", "EPSG:4490", "-t_srs", "EPSG:4527"])):
        done = run(["ogr2ogr", "-f", "GPKG", path, AREA, "-nln", "county", *options])
        assert done.returncode == 0, done.stderr
    return {"4490": geographic, "4527": projected}


COVER_CASES = [
    # (area, the algorithm's parameters, gridvane-cli cover's options, tolerance of overlap)
    ("4490", {"SCALE": 6}, ["--scale", "10000"], 1e-9),
    ("4527", {"SCALE": 6}, ["--scale", "10000"], 1e-6),
    ("4490", {"SCALE": 5, "MODE": 1}, ["--scale", "25000", "--mode", "within"], 1e-9),
    ("4490", {"SCALE": 4, "MODE": 2}, ["--scale", "50000", "--mode", "centre"], 1e-9),
    ("4490", {"SCALE": 6, "MIN_OVERLAP": 0.3}, ["--scale", "10000", "--min-overlap", "0.3"], 1e-9),
    ("4490", {"SCALE": 5, "EACH": True, "ID_FIELD": "code"},
     ["--scale", "25000", "--each", "--id-field", "code"], 1e-9),
    ("4490", {"SCALE": 5, "BUFFER": 800}, ["--scale", "25000", "--buffer", "800"], 1e-6),
    ("4527", {"SCALE": 4, "BUFFER": -300, "EACH": True},
     ["--scale", "50000", "--buffer", "-300", "--each"], 1e-6),
    # Several scales, as the command line's list.
    ("4490", {"SCALE": [6, 4], "EACH": True}, ["--scale", "10000,50000", "--each"], 1e-9),
]


@pytest.mark.parametrize("area,parameters,options,tolerance", COVER_CASES)
def test_cover_gives_the_command_lines_sheets(qgis, areas, tmp_path, area, parameters, options,
                                              tolerance):
    out = str(tmp_path / "sheets.gpkg")
    qgis("gridvane:cover", INPUT=areas[area], OUTPUT=out, **parameters)
    ours = read_layer(out)
    theirs = list(csv.DictReader(io.StringIO(
        cli("cover", areas[area], *options, "--neighbours", "--format", "csv"))))
    assert theirs
    key = "new"
    if "--each" in options:
        for rows in (ours, theirs):
            for r in rows:
                r["key"] = r["feature"] + "/" + r["new"]
        key = "key"
    same_rows(ours, theirs, key, tolerance)
    assert epsg_of(out) == 'EPSG:4490'


def test_cover_refuses_lines_unless_widened_and_reports_them(qgis, tmp_path):
    lines = tmp_path / "pipeline.geojson"
    lines.write_text(json.dumps({"type": "FeatureCollection", "features": [
        {"type": "Feature", "properties": {}, "geometry": {
            "type": "LineString", "coordinates": [[116.3, 39.9], [116.6, 40.05]]}}]}))
    out = str(tmp_path / "sheets.gpkg")
    qgis("gridvane:cover", INPUT=str(lines), SCALE=6, BUFFER=200, OUTPUT=out)
    theirs = list(csv.DictReader(io.StringIO(
        cli("cover", lines, "--scale", "10000", "--buffer", "200", "--format", "csv"))))
    ours = read_layer(out)
    assert {r["new"] for r in ours} == {r["new"] for r in theirs}

    env = qgis.env
    done = run([QGIS_PROCESS, "run", "gridvane:cover", "--", f"INPUT={lines}", "SCALE=6",
                f"OUTPUT={tmp_path / 'none.gpkg'}"], env=env)
    assert done.returncode != 0
    assert "不是面" in done.stdout + done.stderr


@pytest.fixture(scope="module")
def points(tmp_path_factory):
    """100,000 random points over China and four that cannot be placed, as a GeoPackage in
    CGCS2000, and the same points as the command line's CSV."""
    folder = tmp_path_factory.mktemp("points")
    rng = np.random.default_rng(20261213)
    lon = rng.uniform(73.5, 135.0, 100_000)
    lat = rng.uniform(3.9, 53.5, 100_000)
    rows = [(f"p{i}", repr(float(x)), repr(float(y))) for i, (x, y) in enumerate(zip(lon, lat))]
    rows += [("far_east", "181.5", "39.5"), ("far_north", "116.5", "91"),
             ("far_west", "-181", "10"), ("far_south", "10", "-90.5")]
    text = "id,lon,lat\n" + "".join(f"{a},{b},{c}\n" for a, b, c in rows)
    csv_path = folder / "points.csv"
    csv_path.write_text(text)
    gpkg = str(folder / "points.gpkg")
    done = run(["ogr2ogr", "-f", "GPKG", gpkg, str(csv_path), "-nln", "points", "-a_srs",
                "EPSG:4490", "-oo", "X_POSSIBLE_NAMES=lon", "-oo", "Y_POSSIBLE_NAMES=lat",
                "-oo", "KEEP_GEOM_COLUMNS=NO"])
    assert done.returncode == 0, done.stderr
    return {"csv": str(csv_path), "gpkg": gpkg, "count": len(rows)}


# The fields are named as the command line names its columns (one rule, the library's).
@pytest.mark.parametrize("scales,old,extension,names", [
    ([4, 6, 7], False, "gpkg", ["sheet_50000", "sheet_10000", "sheet_5000"]),
    ([4, 6], True, "gpkg", ["old_50000", "old_10000"]),
    ([0, 1, 4], True, "shp", ["O1000000", "O500000", "O50000"]),
    ([8, 10], False, "shp", ["S2000", "S500"]),
])
def test_addsheets_gives_the_command_lines_sheet_for_every_point(qgis, points, tmp_path, scales,
                                                                  old, extension, names):
    out = str(tmp_path / f"tagged.{extension}")
    result = qgis("gridvane:addsheets", INPUT=points["gpkg"], SCALES=scales, OLD=old,
                  OUTPUT=out)
    ours = read_layer(out)
    denominators = [n.split("_")[-1].lstrip("SO") for n in names]
    theirs = list(csv.DictReader(io.StringIO(cli(
        "locate", "--scale", ",".join(denominators), "--format", "csv", "--degrees",
        "--columns", "short" if extension == "shp" else "long", *(["--old"] if old else []),
        points["csv"]))))
    assert len(ours) == len(theirs) == points["count"]
    for mine, other in zip(ours, theirs):
        assert mine["id"] == other["id"]
        for name in names:
            assert mine[name] == other[name], mine["id"]
    # The four points outside the grid keep empty fields and are named in the log.
    errors = "\n".join(result["log"].get("errors", []))
    for fid in range(points["count"] - 3, points["count"] + 1):
        assert f"要素 {fid}：" in errors
    assert all(r[names[0]] == "" for r in ours[-4:])


def test_addsheets_reprojects_a_projected_layer_to_its_own_datum(qgis, tmp_path):
    # Gauss-Krueger X,Y as surveyors write them, zone 39 with its prefix (CGCS2000, EPSG:4527).
    rows = [("a", 4379305.608, 39432122.650), ("b", 4420118.5, 39500000.0),
            ("c", 4306000.25, 39360500.75)]
    path = tmp_path / "gk.csv"
    path.write_text("id,X,Y\n" + "".join(f"{i},{x},{y}\n" for i, x, y in rows))
    gpkg = str(tmp_path / "gk.gpkg")
    done = run(["ogr2ogr", "-f", "GPKG", gpkg, str(path), "-nln", "gk", "-a_srs", "EPSG:4527",
                "-oo", "X_POSSIBLE_NAMES=Y", "-oo", "Y_POSSIBLE_NAMES=X"])
    assert done.returncode == 0, done.stderr
    out = str(tmp_path / "tagged.gpkg")
    qgis("gridvane:addsheets", INPUT=gpkg, SCALES=[6, 7], OUTPUT=out)
    ours = {r["id"]: r for r in read_layer(out)}
    theirs = csv.DictReader(io.StringIO(cli(
        "locate", "--s-crs", "EPSG:4527", "--scale", "10000,5000", "--format", "csv", path)))
    for other in theirs:
        assert ours[other["id"]]["sheet_10000"] == other["sheet_10000"]
        assert ours[other["id"]]["sheet_5000"] == other["sheet_5000"]
    assert epsg_of(out) == 'EPSG:4527'


def test_a_model_chaining_cover_and_addsheets_runs(qgis, areas, tmp_path):
    out = str(tmp_path / "centres.gpkg")
    qgis(MODEL, area=areas["4490"], **{"addsheets:sheets": out})
    ours = read_layer(out)
    sheets = list(csv.DictReader(io.StringIO(
        cli("cover", areas["4490"], "--scale", "10000", "--format", "csv"))))
    assert sorted(r["new"] for r in ours) == sorted(r["new"] for r in sheets)
    # Each 1:10,000 sheet's centre lies in the 1:50,000 and 1:100,000 sheets the command line
    # places it in.
    centres = "".join(f"{r['new']} {(float(r['west']) + float(r['east'])) / 2!r} "
                      f"{(float(r['south']) + float(r['north'])) / 2!r}\n" for r in ours)
    placed = cli("locate", "--scale", "50000,100000", "--degrees", stdin=centres).splitlines()
    for r, line in zip(ours, placed):
        number, sheet_50000, sheet_100000 = line.split("\t")
        assert (r["new"], r["sheet_50000"], r["sheet_100000"]) == (
            number, sheet_50000, sheet_100000)


def test_the_zip_installs_and_runs_with_the_module_it_carries(tmp_path):
    plugins = tmp_path / "plugins"
    with zipfile.ZipFile(ZIP) as z:
        names = z.namelist()
        z.extractall(plugins)
    assert "gridvane_processing/metadata.txt" in names
    metadata = (plugins / "gridvane_processing" / "metadata.txt").read_text(encoding="utf-8")
    for key in ("name=", "qgisMinimumVersion=3.22", "description=", "about=", "version=",
                "icon=icon.svg", "hasProcessingProvider=yes"):
        assert key in metadata
    assert (plugins / "gridvane_processing" / "icon.svg").exists()
    home = tmp_path / "home"
    (home / "run").mkdir(parents=True, mode=0o700)
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env.update(HOME=str(home), QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=str(home / "run"),
               QGIS_PLUGINPATH=str(plugins), PYTHONDONTWRITEBYTECODE="1")
    assert run([QGIS_PROCESS, "plugins", "enable", "gridvane_processing"], env=env).returncode == 0
    out = str(tmp_path / "inside.gpkg")
    done = run([QGIS_PROCESS, "run", "gridvane:contained", "--", "SHEET=J-50-5-B", "SCALE=6",
                f"OUTPUT={out}"], env=env)
    assert done.returncode == 0, done.stderr
    theirs = cli("contained", "J-50-5-B", "--scale", "10000").split()
    assert sorted(r["new"] for r in read_layer(out)) == sorted(
        t for t in theirs if len(t) == 10 and t[:3] == "J50")
    # QGIS on Windows cannot load the module compiled here: the package then reaches the library
    # through ctypes, gridvane.dll beside it. The same code path on Linux: the compiled module
    # taken out, the shared library put beside the package in its place.
    ext = plugins / "gridvane_processing" / "ext" / "gridvane"
    assert (ext / "_gridvane_ctypes.py").exists()
    if (ext / "gridvane.dll").exists():
        assert (ext / "gridvane.dll").read_bytes()[:2] == b"MZ"
    for module in ext.glob("_gridvane*.so"):
        module.unlink()
    shutil.copy(os.environ["GRIDVANE_LIBRARY"], ext / "libgridvane.so.1")
    out = str(tmp_path / "inside_ctypes.gpkg")
    done = run([QGIS_PROCESS, "run", "gridvane:contained", "--", "SHEET=J-50-5-B", "SCALE=6",
                f"OUTPUT={out}"], env=env)
    assert done.returncode == 0, done.stderr
    assert sorted(r["new"] for r in read_layer(out)) == sorted(
        t for t in theirs if len(t) == 10 and t[:3] == "J50")
    # Every failure of the library reaches the user as the algorithm's error, in Chinese, from
    # the module the zip carries: never an abort of QGIS (exit 134).
    # A Shapefile without its .prj, in metres of a Gauss-Krueger zone: no CRS in QGIS.
    no_crs = str(tmp_path / "no_crs.shp")
    assert run(["ogr2ogr", "-f", "ESRI Shapefile", no_crs, AREA, "-s_srs", "EPSG:4490",
                "-t_srs", "EPSG:4547"]).returncode == 0
    os.remove(no_crs[:-4] + ".prj")
    failing = [
        ["gridvane:region", "EXTENT=200,210,10,20 [EPSG:4490]", "SCALE=4"],
        ["gridvane:contained", "SHEET=K49B003001", "SCALE=6"],
        ["gridvane:cover", f"INPUT={no_crs}", "SCALE=6"],
        ["gridvane:addsheets", f"INPUT={AREA}", "SCALES=4"],  # areas, not points
    ]
    for algorithm, *parameters in failing:
        done = run([QGIS_PROCESS, "run", algorithm, "--", *parameters,
                    f"OUTPUT={tmp_path / 'failed.gpkg'}"], env=env)
        assert done.returncode == 1, (algorithm, parameters, done.returncode, done.stderr)
        assert any("\u4e00" <= ch <= "\u9fff" for ch in done.stderr), (algorithm, done.stderr)
        assert "Traceback" not in done.stderr + done.stdout, (algorithm, done.stderr)
        if no_crs in parameters[0]:
            assert "坐标系" in done.stderr, done.stderr


# PyQGIS in this process: the plugin loaded as QGIS loads it, its algorithms run by
# processing.run with a feedback object.

@pytest.fixture(scope="module")
def pyqgis():
    import sys
    os.environ.setdefault("QT_QPA_PLATFORM", "offscreen")
    sys.path.insert(0, "/usr/share/qgis/python/plugins")
    sys.path.insert(0, PLUGINS)
    from qgis.core import QgsApplication
    app = QgsApplication([], False)
    app.initQgis()
    from processing.core.Processing import Processing
    Processing.initialize()
    from gridvane_processing.plugin import GridvanePlugin
    plugin = GridvanePlugin()
    plugin.initProcessing()
    import processing
    yield processing
    plugin.unload()


def test_the_provider_offers_five_algorithms_with_help(pyqgis):
    from qgis.core import QgsApplication
    provider = QgsApplication.processingRegistry().providerById("gridvane")
    assert provider.name() == "Gridvane 图幅"
    algorithms = {a.id(): a for a in provider.algorithms()}
    assert set(algorithms) == {"gridvane:addsheets", "gridvane:cover", "gridvane:region",
                               "gridvane:contained", "gridvane:convert"}
    for algorithm in algorithms.values():
        assert algorithm.shortHelpString()
        # Every parameter is one Processing knows how to store in a model and a batch.
        for parameter in algorithm.parameterDefinitions():
            assert parameter.toVariantMap()["parameter_type"] == parameter.type()


@pytest.mark.parametrize("extent,scale,cli_scale", [
    ("116.2,116.9,39.3,39.8 [EPSG:4490]", 4, "50000"),
    ("73.0,136.0,3.0,54.0 [EPSG:4490]", 0, "1000000"),
    ("116.31,116.32,39.91,39.915 [EPSG:4490]", 9, "1000"),
])
def test_region_gives_the_command_lines_sheets(pyqgis, tmp_path, extent, scale, cli_scale):
    out = str(tmp_path / "region.gpkg")
    pyqgis.run("gridvane:region", {"EXTENT": extent, "SCALE": scale, "OUTPUT": out})
    w, e, s, n = extent.split(" ")[0].split(",")
    theirs = list(csv.DictReader(io.StringIO(
        cli("region", w, s, e, n, "--scale", cli_scale, "--degrees", "--format", "csv"))))
    same_rows(read_layer(out), theirs)


def test_contained_gives_the_command_lines_sheets_and_refuses_a_bad_number(pyqgis, tmp_path):
    from qgis.core import QgsProcessingException
    out = str(tmp_path / "inside.gpkg")
    pyqgis.run("gridvane:contained", {"SHEET": "J50E003011", "SCALE": 7, "OUTPUT": out})
    theirs = list(csv.DictReader(io.StringIO(
        cli("contained", "J50E003011", "--scale", "5000", "--format", "csv"))))
    same_rows(read_layer(out), theirs)
    with pytest.raises(QgsProcessingException, match="图号错误"):
        pyqgis.run("gridvane:contained", {"SHEET": "J50E0030", "SCALE": 7,
                                          "OUTPUT": str(tmp_path / "none.gpkg")})


def test_convert_converts_every_number_and_reports_the_bad_ones(pyqgis, tmp_path):
    from qgis.core import QgsFeature, QgsField, QgsVectorLayer
    from qgis.PyQt.QtCore import QVariant
    numbers = ["J50E003011", "J-50-5-B", "K49C004004", "J50J00010001", "X99", "", "j-50-[16]"]
    layer = QgsVectorLayer("None", "numbers", "memory")
    layer.dataProvider().addAttributes([QgsField("sheet", QVariant.String)])
    layer.updateFields()
    features = []
    for n in numbers:
        f = QgsFeature(layer.fields())
        f.setAttributes([n])
        features.append(f)
    layer.dataProvider().addFeatures(features)

    class Log:
        errors = []

    from qgis.core import QgsProcessingFeedback

    class Feedback(QgsProcessingFeedback):
        def reportError(self, error, fatalError=False):  # noqa: N802 (QGIS's name)
            Log.errors.append(error)

    out = str(tmp_path / "converted.gpkg")
    pyqgis.run("gridvane:convert", {"INPUT": layer, "FIELD": "sheet", "NEW_FIELD": "other",
                                    "OUTPUT": out}, feedback=Feedback())
    ours = [r["other"] for r in read_layer(out)]
    for number, mine in zip(numbers, ours):
        done = run([CLI, "convert", number]) if number else None
        if done is not None and done.returncode == 0:
            assert mine == done.stdout.split()[-1]
        else:
            assert mine == ""
    assert len(Log.errors) == 3  # J50J00010001 has no old number; X99 and the empty cell
    assert any("X99" in e for e in Log.errors)


def test_cancel_stops_addsheets_without_a_result(pyqgis, points, tmp_path):
    from qgis.core import QgsProcessingFeedback
    feedback = QgsProcessingFeedback()
    feedback.progressChanged.connect(lambda p: feedback.cancel() if p > 10 else None)
    out = str(tmp_path / "cancelled.gpkg")
    result = pyqgis.run("gridvane:addsheets", {"INPUT": points["gpkg"], "SCALES": [4],
                                               "OUTPUT": out}, feedback=feedback)
    assert feedback.isCanceled()
    assert "OUTPUT" not in result or not result["OUTPUT"]



def documented_lines():
    """The qgis_process lines of the README and the user guide."""
    source = os.path.dirname(EXAMPLES)
    lines = []
    with open(os.path.join(source, "README.md"), encoding="utf-8") as readme:
        lines += [line.strip() for line in readme if line.startswith("    qgis_process run ")]
    with open(os.path.join(source, "docs", "help", "qgis.html"), encoding="utf-8") as page:
        lines += [line.replace("<pre>", "").replace("</pre>", "").strip() for line in page
                  if "qgis_process run " in line and "<code>" not in line]
    return lines


@pytest.mark.parametrize("line", documented_lines())
def test_the_documented_lines_run_on_the_sample_files(qgis, tmp_path, line):
    shutil.copytree(EXAMPLES, tmp_path, dirs_exist_ok=True)
    args = line.split()
    done = run([QGIS_PROCESS, *args[1:]], env=qgis.env, cwd=tmp_path)
    assert done.returncode == 0, line + "\n" + done.stderr
    written = [a.split("=", 1)[1] for a in args if a.endswith(".gpkg") and "=" in a]
    assert written and all(read_layer(str(tmp_path / w)) for w in written)
