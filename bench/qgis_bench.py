"""The QGIS plugin's algorithms timed in QGIS (PyQGIS, in one process, as the Toolbox runs them):
gridvane:addsheets on 100,000 random points into a temporary layer, a GeoPackage and a Shapefile,
and gridvane:cover of the example survey area at 1:10,000 and 1:5,000. Also the same addsheets
job through qgis_process, whose start-up (about 2 s here) is part of its time.

    PYTHONPATH=build/python /usr/bin/python3 bench/qgis_bench.py build
With GRIDVANE_BENCH_SMALL set, every part runs once on 1,000 points (make test does so).
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
examples = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "examples")
work = tempfile.mkdtemp()
os.environ.update(HOME=work, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=work,
                  PYTHONDONTWRITEBYTECODE="1")
os.chmod(work, 0o700)
sys.path[:0] = [os.path.join(build, "qgis"), "/usr/share/qgis/python/plugins"]

import numpy as np  # noqa: E402
from qgis.core import QgsApplication  # noqa: E402

app = QgsApplication([], False)
app.initQgis()
from processing.core.Processing import Processing  # noqa: E402

Processing.initialize()
from gridvane_processing.plugin import GridvanePlugin  # noqa: E402

plugin = GridvanePlugin()
plugin.initProcessing()
import processing  # noqa: E402

SMALL = bool(os.environ.get("GRIDVANE_BENCH_SMALL"))
N = 1_000 if SMALL else 100_000
RUNS = 1 if SMALL else 3
rng = np.random.default_rng(7)
lon, lat = rng.uniform(73.5, 135, N), rng.uniform(3.9, 53.5, N)
csv_path = os.path.join(work, "points.csv")
with open(csv_path, "w") as f:
    f.write("id,lon,lat\n")
    f.writelines(f"p{i},{x!r},{y!r}\n" for i, (x, y) in enumerate(zip(lon, lat)))
points = os.path.join(work, "points.gpkg")
subprocess.run(["ogr2ogr", "-f", "GPKG", points, csv_path, "-nln", "points", "-a_srs", "EPSG:4490",
                "-oo", "X_POSSIBLE_NAMES=lon", "-oo", "Y_POSSIBLE_NAMES=lat",
                "-oo", "KEEP_GEOM_COLUMNS=NO"], check=True)


def timed(algorithm, parameters, output, runs=RUNS):
    times = []
    for k in range(runs):
        target = output if output == "TEMPORARY_OUTPUT" else os.path.join(work, f"{k}_{output}")
        start = time.perf_counter()
        processing.run(algorithm, dict(parameters, OUTPUT=target))
        times.append(time.perf_counter() - start)
    return statistics.median(times)


print(f"gridvane:addsheets, {N:,} points, 1:50,000 (median of {RUNS}, in QGIS):")
for output in ("TEMPORARY_OUTPUT", "tagged.gpkg", "tagged.shp"):
    print(f"  {output:18s} {timed('gridvane:addsheets', {'INPUT': points, 'SCALES': [4]}, output):.2f} s")
print("  three scales, GeoPackage "
      f"{timed('gridvane:addsheets', {'INPUT': points, 'SCALES': [4, 6, 7]}, 'three.gpkg'):.2f} s")
area = os.path.join(examples, "survey_area.geojson")
for scale, label in ((6, "1:10,000"), (7, "1:5,000")):
    print(f"gridvane:cover, example area, {label}, GeoPackage: "
          f"{timed('gridvane:cover', {'INPUT': area, 'SCALE': scale}, 'index.gpkg'):.3f} s")

program = shutil.which("qgis_process.bin") or shutil.which("qgis_process")
env = dict(os.environ, QGIS_PLUGINPATH=os.path.join(build, "qgis"))
subprocess.run([program, "plugins", "enable", "gridvane_processing"], env=env,
               capture_output=True, check=True)
times = []
for k in range(RUNS):
    start = time.perf_counter()
    subprocess.run([program, "run", "gridvane:addsheets", "--", f"INPUT={points}", "SCALES=4",
                    f"OUTPUT={os.path.join(work, f'qp{k}.gpkg')}"], env=env, capture_output=True,
                   check=True)
    times.append(time.perf_counter() - start)
start = time.perf_counter()
subprocess.run([program, "list"], env=env, capture_output=True, check=True)
print(f"qgis_process run gridvane:addsheets, {N:,} points to GeoPackage: "
      f"{statistics.median(times):.2f} s (qgis_process list alone: "
      f"{time.perf_counter() - start:.2f} s)")
plugin.unload()
shutil.rmtree(work)
