"""GeoPandas for gridvane: the sheet index (接图表) of an area as polygons, and sheet columns
for points.

Areas and points are taken in longitude and latitude. A GeoDataFrame in a geographic CRS is
taken as it is; one projected on CGCS2000, Xi'an 1980 or Beijing 1954 (their Gauss-Krueger
zones) is turned into the same datum's longitude and latitude (never across datums); any other
projected CRS is refused with a hint to ``to_crs`` it first.
"""
import geopandas as gpd
import numpy as np
import pandas as pd
import shapely.geometry
import shapely.ops

import gridvane
import gridvane.index

def _geographic(frame):
    """The frame in longitude and latitude, and the EPSG code of its geographic CRS."""
    crs = frame.crs
    if crs is None:
        return frame, 4490
    if crs.is_geographic:
        return frame, crs.to_epsg() or 4490
    code = crs.to_epsg()
    geodetic = crs.geodetic_crs
    if code and geodetic is not None and geodetic.to_epsg() in (4490, 4610, 4214):
        target = geodetic.to_epsg()
        return frame.to_crs(epsg=target), target
    raise ValueError(f"坐标系 {crs.name} 不是经纬度；请先用 to_crs(epsg=4490) 换算为经纬度")


def sheet_index(area, scale, mode="intersects", min_overlap=0.0, neighbours=False):
    """The sheets covering the union of an area's polygons, as a GeoDataFrame of polygons with
    the command line's columns (gridvane.index.COLUMNS): new, old, scale, west, south, east,
    north, row, col, map1m, zone6, zone3, relation (inside or partial) and overlap (the share of
    the sheet inside), and with neighbours=True the eight neighbours nw n ne w e sw s se; in the
    area's geographic CRS (EPSG:4490 when it has none)."""
    frame, epsg = _geographic(area)
    united = shapely.ops.unary_union(list(frame.geometry))
    pairs = gridvane.cover(united, scale, mode=mode, min_overlap=min_overlap)
    rows = gridvane.index.rows([n for n, _ in pairs], [o for _, o in pairs], neighbours)
    columns = list(gridvane.index.COLUMNS) + (list(gridvane.index.NEIGHBOURS) if neighbours
                                              else [])
    table = pd.DataFrame(rows, columns=columns)
    geometry = [shapely.geometry.box(r["west"], r["south"], r["east"], r["north"]) for r in rows]
    return gpd.GeoDataFrame(table, geometry=geometry, crs=f"EPSG:{epsg}")


def add_sheets(points, scales, old=False, errors="raise"):
    """The points with one column a scale (``sheet_50000`` …, ``old_50000`` … for old numbers)
    holding the sheet of each point."""
    frame, _ = _geographic(points)
    if not all(frame.geometry.geom_type == "Point"):
        raise ValueError("只能是点")
    lon, lat = frame.geometry.x.to_numpy(), frame.geometry.y.to_numpy()
    out = points.copy()
    for scale in ([scales] if np.isscalar(scales) else scales):
        out[gridvane.column_name(scale, old=old)] = gridvane.locate(lon, lat, scale, old=old, errors=errors)
    return out
