"""The Python module against independent answers: hand-worked sheets, gridvane-cli (a separate
program with its own tests) on the same points, PROJ for Gauss-Krueger, GDAL for the files."""
import csv
import json
import math
import os
import random
import subprocess

import numpy as np
import pandas as pd
import pytest

import gridvane
import gridvane.index

CLI = os.environ["GRIDVANE_CLI"]
SMALL = [1000000, 500000, 250000, 100000, 50000, 25000, 10000, 5000]
LARGE = [2000, 1000, 500]


def cli(*arguments):
    return subprocess.run([CLI, *arguments], capture_output=True, text=True, check=True).stdout


# Worked by hand from the division rules: 116.4°E 39.9°N lies in J-50 (36°-40°N, 114°-120°E);
# in it, 1:100,000 row 1 col 5 (39°40'-40°, 116°-116°30'), quadrant B (north-east); at 1:50,000
# row 1 col 10 of the 1:1,000,000 sheet. A point on a west or south edge belongs to the sheet
# east or north of it.
HAND = [
    ((116.4, 39.9, 1000000, False), "J50A001001"),
    ((116.4, 39.9, 1000000, True), "J-50"),
    ((116.4, 39.9, 100000, True), "J-50-5"),
    ((116.4, 39.9, 50000, False), "J50E001010"),
    ((116.4, 39.9, 50000, True), "J-50-5-B"),
    ((117.0, 40.0, 1000000, False), "K50A001001"),
    ((116.25, 39.5, 50000, False), "J50E003010"),
    ((114.0, 36.0, 1000000, False), "J50A001001"),
]


@pytest.mark.parametrize("args,want", HAND)
def test_hand_worked_points(args, want):
    lon, lat, scale, old = args
    assert gridvane.locate(lon, lat, scale, old=old) == want
    assert list(gridvane.locate([lon], [lat], scale, old=old)) == [want]


@pytest.fixture(scope="module")
def random_points(tmp_path_factory):
    rng = random.Random(20261213)
    points = [(rng.uniform(73, 135), rng.uniform(18, 54)) for _ in range(99000)]
    points += [(73 + rng.randrange(62 * 32) * 112.5 / 3600, 18 + rng.randrange(36 * 48) * 75 / 3600)
               for _ in range(1000)]
    path = tmp_path_factory.mktemp("points") / "points.csv"
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["id", "lon", "lat"])
        for i, (x, y) in enumerate(points):
            w.writerow([i, repr(x), repr(y)])
    return points, path


def test_100000_points_as_the_command_line(random_points):
    points, path = random_points
    lon = np.array([p[0] for p in points])
    lat = np.array([p[1] for p in points])
    small = list(csv.reader(cli("locate", "--scale", ",".join(map(str, SMALL)), "--numbers",
                                "new,old", "--format", "csv", str(path)).splitlines()))
    large = list(csv.reader(cli("locate", "--scale", ",".join(map(str, LARGE)), "--format", "csv",
                                str(path)).splitlines()))
    for j, scale in enumerate(SMALL):
        assert list(gridvane.locate(lon, lat, scale)) == [r[3 + 2 * j] for r in small[1:]]
        assert list(gridvane.locate(lon, lat, scale, old=True)) == [r[4 + 2 * j] for r in small[1:]]
    for j, scale in enumerate(LARGE):
        assert list(gridvane.locate(lon, lat, scale)) == [r[3 + j] for r in large[1:]]


def test_every_float_type_and_strided_arrays():
    rng = np.random.default_rng(7)
    lon = rng.uniform(73, 135, 2000)
    lat = rng.uniform(18, 54, 2000)
    for dtype in (np.float16, np.float32, np.float64, np.longdouble):
        x, y = lon.astype(dtype), lat.astype(dtype)
        want = [gridvane.locate(float(a), float(b), 25000) for a, b in zip(x, y)]
        assert list(gridvane.locate(x, y, 25000)) == want
    # Every other point of a two-column array: neither slice is contiguous.
    both = np.column_stack([lon, lat])
    got = gridvane.locate(both[::2, 0], both[::2, 1], 10000)
    assert list(got) == list(gridvane.locate(lon[::2].copy(), lat[::2].copy(), 10000))
    assert gridvane.locate([116.4, 117], [39.9, 40], 50000).dtype.kind == "U"


def test_results_written_into_a_given_array():
    lon, lat = np.array([116.4, np.nan, 117.0]), np.array([39.9, 39.9, 40.0])
    out = np.full(3, "XXXXXXXXXX", dtype="<U10")
    got = gridvane.locate(lon, lat, 50000, errors="coerce", out=out)
    assert got is out
    assert list(out) == ["J50E001010", "", "K50E024013"]
    for wrong in (np.empty(3, dtype="<U12"), np.empty(2, dtype="<U10"),
                  np.empty(6, dtype="<U10")[::2], np.empty(3, dtype="S10")):
        with pytest.raises(ValueError, match="out"):
            gridvane.locate(lon, lat, 50000, errors="coerce", out=wrong)


def test_series_keep_their_index():
    index = pd.Index(["a", "b", "c"], name="point")
    lon = pd.Series([116.4, 117.0, 114.0], index=index)
    lat = pd.Series([39.9, 40.0, 36.0], index=index)
    got = gridvane.locate(lon, lat, 1000000)
    assert isinstance(got, pd.Series)
    assert list(got.index) == ["a", "b", "c"]
    assert list(got) == ["J50A001001", "K50A001001", "J50A001001"]
    numbers = pd.Series(["J50E001010", "J-50-5-B"], index=[10, 20])
    converted = gridvane.convert(numbers)
    assert list(converted.index) == [10, 20]
    assert list(converted) == ["J-50-5-B", "J50E001010"]


def test_nan_none_and_empty():
    lon = np.array([116.4, np.nan, 116.4, 200.0])
    lat = np.array([39.9, 39.9, np.nan, 39.9])
    with pytest.raises(ValueError, match=r"point 1: "):
        gridvane.locate(lon, lat, 50000)
    assert list(gridvane.locate(lon, lat, 50000, errors="coerce")) == ["J50E001010", "", "", ""]
    assert gridvane.locate(math.nan, 39.9, 50000, errors="coerce") is None
    with pytest.raises(ValueError, match="纬度"):
        gridvane.locate(116.4, 95, 50000)
    assert list(gridvane.convert(["J50E001010", None, "", math.nan], errors="coerce")) == \
        ["J-50-5-B", "", "", ""]
    assert gridvane.convert("X99", errors="coerce") is None
    assert len(gridvane.locate([], [], 50000)) == 0
    with pytest.raises(ValueError):
        gridvane.locate([1.0, 2.0], [1.0], 50000)


def test_bad_input_raises_the_librarys_message():
    with pytest.raises(ValueError, match="图号"):
        gridvane.convert("hello")
    with pytest.raises(ValueError, match="number 1: "):
        gridvane.normalize(["J50E001010", "J50E999999"])
    with pytest.raises(ValueError, match="比例尺分母"):
        gridvane.locate(116.4, 39.9, 12345)
    with pytest.raises(ValueError, match="没有旧图号"):
        gridvane.locate([116.4], [39.9], 2000, old=True)
    with pytest.raises(ValueError, match="椭球"):
        gridvane.params("J50E001010", ellipsoid="no such")
    with pytest.raises(ValueError):
        gridvane.cover("POINT(116 39)", 50000)
    with pytest.raises(ValueError, match="mode"):
        gridvane.cover("POLYGON((116 39,117 39,117 40,116 39))", 50000, mode="sideways")


def test_round_trips():
    rng = np.random.default_rng(11)
    lon, lat = rng.uniform(73, 135, 3000), rng.uniform(18, 54, 3000)
    for scale in SMALL:
        new = gridvane.locate(lon, lat, scale)
        old = gridvane.convert(new)
        assert list(old) == list(gridvane.locate(lon, lat, scale, old=True))
        assert list(gridvane.convert(old)) == list(new)
        assert list(gridvane.normalize(old)) == list(new)
        assert set(gridvane.scale_of(new)) == {scale}
        edges = gridvane.bounds(new)
        assert np.all((edges[:, 0] <= lon) & (lon < edges[:, 2]))
        assert np.all((edges[:, 1] <= lat) & (lat < edges[:, 3]))
        assert list(gridvane.parent(new, 1000000)) == list(gridvane.locate(lon, lat, 1000000))


def test_lists_and_parameters_as_the_command_line():
    assert gridvane.children("J50D001005", 10000) == \
        [line for line in cli("contained", "J50D001005", "--scale", "10000").splitlines()
         if line.startswith("J50G")]
    assert len(gridvane.region(116, 39, 117, 40, 50000)) == 24
    n = gridvane.neighbours("A01A001001")
    assert n["w"] is None and n["n"] == "B01A001001" and n["e"] == "A02A001001"
    want = json.loads(cli("params", "J50E001001", "--ellipsoid", "Beijing1954", "--format", "json"))
    assert gridvane.params("J50E001001", ellipsoid="Beijing1954") == want
    assert gridvane.ellipsoids()["CGCS2000"] == pytest.approx((6378137.0, 1 / 298.257222101))
    assert gridvane.__version__ == cli("--version").split()[-1]


def test_gauss_krueger_against_proj():
    rng = np.random.default_rng(3)
    lon, lat = 117 + rng.uniform(-3, 3, 50), rng.uniform(18, 54, 50)
    proj = subprocess.run(["proj", "-f", "%.6f", "+proj=tmerc", "+lon_0=117", "+k=1",
                           "+x_0=500000", "+y_0=0", "+ellps=GRS80"],
                          input="".join(f"{a!r} {b!r}\n" for a, b in zip(lon, lat)),
                          capture_output=True, text=True, check=True).stdout.split()
    easting = np.array(proj[0::2], dtype=float)
    northing = np.array(proj[1::2], dtype=float)
    x, y, _ = gridvane.gk_forward(lon, lat, 117)
    assert np.max(np.abs(x - northing)) < 1e-3 and np.max(np.abs(y - easting)) < 1e-3
    back_lon, back_lat, _ = gridvane.gk_inverse(x, y, 117)
    assert np.max(np.abs(back_lon - lon)) < 1e-8 and np.max(np.abs(back_lat - lat)) < 1e-8


def test_cover_as_the_command_line():
    geometry = pytest.importorskip("shapely.geometry")
    ops = pytest.importorskip("shapely.ops")
    area = os.path.join(os.environ["GRIDVANE_EXAMPLES"], "survey_area.geojson")
    with open(area) as f:
        features = json.load(f)["features"]
    united = ops.unary_union([geometry.shape(f["geometry"]) for f in features])
    for mode in ("intersects", "within", "centre"):
        want = [line for line in cli("cover", area, "--scale", "25000", "--mode", mode).splitlines()
                if line.startswith("J50")]
        assert [n for n, _ in gridvane.cover(united, 25000, mode=mode)] == want
        assert [n for n, _ in gridvane.cover(united.wkt, 25000, mode=mode)] == want
        assert [n for n, _ in gridvane.cover(united.wkb, 25000, mode=mode)] == want


def test_the_backend_asked_for_is_the_one_in_use():
    # The suite runs twice: on the compiled module, and on the ctypes layer (the QGIS plugin's
    # module on Windows). Each run must test the one it names.
    ctypes_layer = gridvane._gridvane.__name__.endswith("_gridvane_ctypes")
    assert ctypes_layer == (os.environ.get("GRIDVANE_BACKEND") == "ctypes")


def test_large_lists_are_refused_before_any_is_formed():
    # 2304 x 2304 sheets of 1:500 in a 1:1,000,000 sheet: far beyond the default limit, refused
    # at once with the count, where before the list was built until memory ran out.
    with pytest.raises(ValueError, match="5308416"):
        gridvane.children("J50A001001", 500)
    with pytest.raises(ValueError, match="max_sheets"):
        gridvane.region(0, 0, 180, 88, 500)
    assert len(gridvane.children("J50A001001", 5000, max_sheets=36864)) == 192 * 192
    with pytest.raises(ValueError, match="max_sheets"):
        gridvane.children("J50A001001", 5000, max_sheets=36863)
    # The rows come from the south: the first of the 8 x 8 is the south-west one, row 8 and
    # column 33 (the 100,000 sheet of row 1, column 5 holds rows 1..8, columns 33..40).
    assert gridvane.children("J50D001005", 10000)[0] == "J50G008033"


def _comb(teeth, x0=100.0, width=2.0):
    step = width / teeth
    points = [(x0, 30), (x0 + width, 30)]
    for i in range(teeth - 1, -1, -1):
        left = x0 + i * step
        points += [(left + step / 2, 30.1), (left + step / 2, 31), (left, 31), (left, 30.1)]
    points.append((x0, 30))
    return "POLYGON((" + ",".join(f"{x!r} {y!r}" for x, y in points) + "))"


def test_ctrl_c_stops_a_long_cover():
    # A comb of 40,000 teeth at 1:500 takes many seconds; SIGINT a moment after the start must
    # end it with KeyboardInterrupt rather than after the work.
    import signal
    import threading
    area = _comb(40000)
    timer = threading.Timer(0.3, lambda: os.kill(os.getpid(), signal.SIGINT))
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            gridvane.cover(area, 500, max_sheets=10**9)
    finally:
        timer.cancel()
    # The thread's check is gone with the call: the next cover runs to its end.
    assert gridvane.cover("POLYGON((116 39,116.1 39,116.1 39.1,116 39.1,116 39))", 50000)


def test_text_with_a_nul_is_no_sheet_number():
    with pytest.raises(ValueError, match="NUL"):
        gridvane.normalize("J50E001001\x00junk")
    assert list(gridvane.normalize(["J50E001001", "J50E001001\x00junk"], errors="coerce")) == \
        ["J50E001001", ""]
    with pytest.raises(ValueError, match="NUL"):
        gridvane.neighbours("J50E001001\x00")


def test_an_easting_with_its_zone_number_is_refused():
    # 39 512 672.782: zone 39 of the 3-degree zones (central meridian 117) in front.
    with pytest.raises(ValueError, match="39"):
        gridvane.gk_inverse(4373420.419, 39512672.782, 117)
    lon, lat, _ = gridvane.gk_inverse(4373420.419, 512672.782, 117)
    assert lon == pytest.approx(117.147, abs=0.01) and lat == pytest.approx(39.5, abs=0.02)
    lons, _, _ = gridvane.gk_inverse([4373420.419, 4373420.419], [39512672.782, 512672.782], 117)
    assert np.isnan(lons[0]) and not np.isnan(lons[1])


# One rule in every face: the sheets' shares inside a rectangle and the names of number columns
# are the command line's (both come from the library).
def test_region_shares_and_column_names_are_the_command_lines():
    west, south, east, north = 116.07, 39.02, 116.61, 39.37
    pairs = gridvane.region(west, south, east, north, 50000, with_overlap=True)
    theirs = list(csv.DictReader(cli("region", str(west), str(south), str(east), str(north),
                                     "--scale", "50000", "--degrees", "--format",
                                     "csv").splitlines()))
    assert [n for n, _ in pairs] == [r["new"] for r in theirs]
    assert [o for _, o in pairs] == [float(r["overlap"]) for r in theirs]
    assert any(0 < o < 1 for _, o in pairs) and any(o == 1 for _, o in pairs)
    assert gridvane.region(west, south, east, north, 50000) == [n for n, _ in pairs]
    for old, short in ((False, False), (True, False), (False, True), (True, True)):
        header = subprocess.run(
            [CLI, "locate", "--scale", "50000", "--degrees", "--format", "csv", "--columns",
             "short" if short else "long", *(["--old"] if old else []), "-"],
            input="lon,lat\n116.4,39.9\n", capture_output=True, text=True,
            check=True).stdout.splitlines()[0]
        name = gridvane.column_name(50000, old=old, short=short)
        assert header == "lon,lat," + name
        assert name == {(False, False): "sheet_50000", (True, False): "old_50000",
                        (False, True): "S50000", (True, True): "O50000"}[(old, short)]


def test_cover_modes_are_the_librarys_names_in_every_face():
    square = "POLYGON((116.1 39.1, 116.4 39.1, 116.4 39.3, 116.1 39.3, 116.1 39.1))"
    for mode in ("intersects", "within", "centre", "Center"):
        ours = [n for n, _ in gridvane.cover(square, 50000, mode=mode)]
        assert ours == [r["new"] for r in csv.DictReader(subprocess.run(
            [CLI, "cover", "-", "--scale", "50000", "--mode", mode, "--format", "csv"],
            input=square, capture_output=True, text=True, check=True).stdout.splitlines())]
    with pytest.raises(ValueError, match="mode 只能是"):
        gridvane.cover(square, 50000, mode="inside")


# One sheet grid (180°W to 180°E, the equator to 88°N) in every face: points, rectangles and
# areas west of Greenwich are answered alike, and nothing is answered north of 88°.
def test_one_sheet_grid_west_of_greenwich_and_up_to_88_north():
    west, south, east, north = -1.3, 50.2, 0.4, 50.5
    square = f"POLYGON(({west} {south}, {east} {south}, {east} {north}, {west} {north}, " \
             f"{west} {south}))"
    for scale in (1000000, 25000, 5000):
        rectangle = gridvane.region(west, south, east, north, scale)
        area = [n for n, _ in gridvane.cover(square, scale)]
        assert sorted(rectangle) == sorted(area)
        theirs = list(csv.DictReader(cli("region", str(west), str(south), str(east), str(north),
                                         "--scale", str(scale), "--degrees", "--format",
                                         "csv").splitlines()))
        assert rectangle == [r["new"] for r in theirs]
        centres = gridvane.bounds(rectangle)
        lons = np.array([(w + e) / 2 for w, s, e, n in centres])
        lats = np.array([(s + n) / 2 for w, s, e, n in centres])
        assert list(gridvane.locate(lons, lats, scale)) == rectangle
    assert gridvane.locate(-9.5, 40.5, 250000) == "K29C004002"  # worked by hand
    assert gridvane.locate(116, 88.5, 1000000, errors="coerce") is None
    assert list(gridvane.locate(np.array([116.0, 116.0]), np.array([87.9, 88.0]), 1000000,
                                errors="coerce")) == ["V50A001001", ""]
    with pytest.raises(ValueError):
        gridvane.region(116, 87, 117, 88.5, 1000000)



# The sheet index's rows in Python are the command line's: every column, from the library.
def test_index_rows_are_the_command_lines():
    west, south, east, north = 116.07, 39.02, 116.61, 39.37
    theirs = list(csv.DictReader(cli("region", str(west), str(south), str(east), str(north),
                                     "--scale", "50000", "--degrees", "--format",
                                     "csv").splitlines()))
    pairs = gridvane.region(west, south, east, north, 50000, with_overlap=True)
    ours = gridvane.index.rows([n for n, _ in pairs], [o for _, o in pairs])
    assert set(theirs[0]) == set(gridvane.index.COLUMNS)
    for mine, other in zip(ours, theirs):
        for column in gridvane.index.COLUMNS:
            value = mine[column]
            if isinstance(value, float):
                assert value == float(other[column]), column
            else:
                assert str(value if value is not None else "") == other[column], column



# Scales by the names surveyors write, in Python and on the command line alike.
def test_scales_by_name_in_python_and_on_the_command_line():
    assert gridvane.SCALES == (1000000, 500000, 250000, 100000, 50000, 25000, 10000, 5000,
                               2000, 1000, 500)
    for text, denominator in (("1:5万", 50000), ("1：2.5万", 25000), ("1:100万", 1000000),
                              ("10000", 10000)):
        assert gridvane.scale(text) == denominator
        out = subprocess.run([CLI, "locate", "--scale", text, "--degrees", "-"],
                             input="116.4 39.9\n", capture_output=True, text=True,
                             check=True).stdout.strip()
        assert out == gridvane.locate(116.4, 39.9, denominator)
    assert [gridvane.scale(gridvane.scale_name(s)) for s in gridvane.SCALES] == \
        list(gridvane.SCALES)
    with pytest.raises(ValueError):
        gridvane.scale("1:3000")
