"""gridvane.geopandas against the command line and GDAL; gridvane.dask on a real LocalCluster
against the same job in one process."""
import json
import os
import subprocess

import numpy as np
import pandas as pd
import pytest

gpd = pytest.importorskip("geopandas")

import gridvane
import gridvane.geopandas as ggpd

CLI = os.environ["GRIDVANE_CLI"]
AREA = os.path.join(os.environ["GRIDVANE_EXAMPLES"], "survey_area.geojson")


def test_sheet_index_is_the_command_lines_cover_and_writes_a_geopackage(tmp_path):
    area = gpd.read_file(AREA)
    index = ggpd.sheet_index(area, 25000, neighbours=True)
    want = json.loads(subprocess.run([CLI, "cover", AREA, "--scale", "25000", "--format",
                                      "geojson", "--neighbours"], capture_output=True, text=True,
                                     check=True).stdout)["features"]
    assert list(index.columns[:-1]) == list(want[0]["properties"])
    for column in want[0]["properties"]:
        ours = list(index[column])
        theirs = [f["properties"][column] for f in want]
        if column in ("west", "south", "east", "north", "overlap"):
            assert np.allclose(ours, theirs, rtol=0, atol=1e-12), column
        else:
            assert ours == theirs, column
    assert str(area.crs.to_epsg()) == str(index.crs.to_epsg())  # GeoJSON: WGS 84's degrees
    path = tmp_path / "index.gpkg"
    index.set_crs(epsg=4490, allow_override=True).to_file(path, driver="GPKG")
    info = subprocess.run(["ogrinfo", "-so", str(path), "index"], capture_output=True, text=True,
                          check=True).stdout
    assert f"Feature Count: {len(want)}" in info
    assert 'ID["EPSG",4490]' in info


def test_add_sheets_takes_gauss_krueger_and_refuses_other_projections():
    points = gpd.GeoDataFrame(geometry=gpd.points_from_xy([116.4, 117.0], [39.9, 40.0]),
                              crs="EPSG:4490")
    tagged = ggpd.add_sheets(points, [50000, 1000000])
    assert list(tagged["sheet_50000"]) == ["J50E001010", "K50E024013"]
    # Points off the sheets' edges, in CGCS2000's 3-degree zone 39 (central meridian 117°):
    # back in degrees on the same datum, in the same sheets.
    inner = gpd.GeoDataFrame(geometry=gpd.points_from_xy([116.4, 117.1], [39.9, 40.1]),
                             crs="EPSG:4490")
    projected = ggpd.add_sheets(inner.to_crs(epsg=4527), [50000])
    assert list(projected["sheet_50000"]) == ["J50E001010", "K50E024013"]
    with pytest.raises(ValueError, match="to_crs"):
        ggpd.add_sheets(points.to_crs(epsg=3857), [50000])


def test_dask_on_a_local_cluster_equals_one_process():
    dd = pytest.importorskip("dask.dataframe")
    distributed = pytest.importorskip("distributed")
    import gridvane.dask as gdask
    rng = np.random.default_rng(5)
    frame = pd.DataFrame({"lon": rng.uniform(73, 135, 2_000_000),
                          "lat": rng.uniform(18, 54, 2_000_000)})
    scales = [100000, 50000, 10000]
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        ddf = dd.from_pandas(frame, npartitions=8)
        lazy = gdask.add_sheets(ddf, scales=scales)
        assert list(lazy.columns) == ["lon", "lat"] + [f"sheet_{s}" for s in scales]
        got = lazy.compute()
    for s in scales:
        assert list(got[f"sheet_{s}"]) == list(gridvane.locate(frame["lon"], frame["lat"], s))
