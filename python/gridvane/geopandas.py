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


def sheet_index(area, scale, mode="intersects", min_overlap=0.0):
    """The sheets covering the union of an area's polygons, as a GeoDataFrame of polygons with
    the command line's columns: new, old, scale, west, south, east, north, relation (inside or
    partial) and overlap (the share of the sheet inside), in the area's geographic CRS (EPSG:4490
    when it has none)."""
    frame, epsg = _geographic(area)
    united = shapely.ops.unary_union(list(frame.geometry))
    rows = gridvane.cover(united, scale, mode=mode, min_overlap=min_overlap)
    numbers = [n for n, _ in rows]
    edges = gridvane.bounds(numbers) if numbers else np.empty((0, 4))
    old = gridvane.convert(numbers, errors="coerce") if numbers else []
    table = pd.DataFrame({
        "new": numbers,
        "old": [o or None for o in old],
        "scale": scale,
        "west": edges[:, 0], "south": edges[:, 1], "east": edges[:, 2], "north": edges[:, 3],
        "relation": ["inside" if o >= 1 else "partial" for _, o in rows],
        "overlap": [o for _, o in rows],
    })
    geometry = [shapely.geometry.box(w, s, e, n) for w, s, e, n in edges]
    return gpd.GeoDataFrame(table, geometry=geometry, crs=f"EPSG:{epsg}")


def add_sheets(points, scales, old=False, errors="raise"):
    """The points with one column a scale (``sheet_50000`` …) holding the sheet of each point."""
    frame, _ = _geographic(points)
    if not all(frame.geometry.geom_type == "Point"):
        raise ValueError("只能是点")
    lon, lat = frame.geometry.x.to_numpy(), frame.geometry.y.to_numpy()
    out = points.copy()
    for scale in ([scales] if np.isscalar(scales) else scales):
        out[f"sheet_{scale}"] = gridvane.locate(lon, lat, scale, old=old, errors=errors)
    return out
