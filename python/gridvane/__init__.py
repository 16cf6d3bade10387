"""Sheet numbers of China's national basic-scale topographic maps, 1:1,000,000 to 1:500.

Angles are decimal degrees, longitude first; scales are denominators (1000000 500000 250000
100000 50000 25000 10000 5000 2000 1000 500). A point on a sheet's west or south edge lies in
that sheet. Functions take a scalar (and give a scalar) or anything array-like: numpy arrays of
any float type, pandas Series (the result keeps the index), lists. Array results are numpy arrays
of fixed-width strings, where a point or number that cannot be used is an empty string with
``errors="coerce"``; with ``errors="raise"`` (the default) it raises ``ValueError`` naming its
position and the library's message (in Chinese, as the window and the command line say it).
"""
import json as _json
import math as _math

import numpy as _np

import os as _os

# The compiled module, or the same functions over the shared library through ctypes where it
# cannot be loaded (the QGIS plugin zip on Windows); GRIDVANE_BACKEND=ctypes chooses the latter.
if _os.environ.get("GRIDVANE_BACKEND") == "ctypes":
    from . import _gridvane_ctypes as _gridvane
else:
    try:
        from . import _gridvane
    except ImportError:
        from . import _gridvane_ctypes as _gridvane

__version__ = _gridvane.version

SCALES = _gridvane.scales()  # 1000000 … 500, the library's
_LARGE = (2000, 1000, 500)

__all__ = ["locate", "convert", "normalize", "scale_of", "bounds", "parent", "children",
           "neighbours", "region", "cover", "params", "gk_forward", "gk_inverse", "ellipsoids",
           "scale", "scale_name", "column_name", "SCALES", "MAX_SHEETS", "__version__"]


def _series_index(value):
    """The index of a pandas Series, or None (pandas is not needed otherwise)."""
    index = getattr(value, "index", None)
    if index is not None and hasattr(value, "to_numpy"):
        return index
    return None


def _as_series(values, index, name=None):
    if index is None:
        return values
    import pandas as pd
    return pd.Series(values, index=index, name=name)


def _check_errors(errors):
    if errors not in ("raise", "coerce"):
        raise ValueError('errors must be "raise" or "coerce"')


def _raise_at(first_bad, message, what):
    if first_bad is not None and first_bad >= 0:
        raise ValueError(f"{what} {first_bad}: {message}")


def _texts(numbers):
    """Array-like of sheet numbers as a list of str (None and NaN as empty text)."""
    out = []
    for n in (numbers.to_numpy() if hasattr(numbers, "to_numpy") else numbers):
        if n is None or (isinstance(n, float) and _math.isnan(n)):
            out.append("")
        else:
            out.append(str(n))
    return out


def locate(lon, lat, scale, old=False, window_rule=False, errors="raise", out=None):
    """The sheet holding each point.

    lon, lat: degrees (scalars or array-likes of the same length); scale: a denominator;
    old: the old hyphenated numbers (none at 1:2,000 and larger); window_rule: the window's
    answer (the point rounded to whole seconds first) instead of the exact one.
    out: an array of dtype <U10 (<U12 at 1:2,000 and larger, <U15 for old numbers) as long as
    the points, written in place and returned, as numpy's ufuncs take one.
    A scalar gives a ``str`` (``None`` for NaN with errors="coerce"); array-likes give a numpy
    array of strings ("" where a point cannot be placed with errors="coerce"), a Series for a
    Series.
    """
    _check_errors(errors)
    if old and scale in _LARGE:
        _gridvane.locate_one(116.0, 39.0, int(scale), True, False)  # raises the library's word
    if _np.isscalar(lon) and _np.isscalar(lat):
        try:
            return _gridvane.locate_one(float(lon), float(lat), int(scale), bool(old),
                                        bool(window_rule))
        except ValueError:
            if errors == "coerce":
                return None
            raise
    index = _series_index(lon)
    if index is None:
        index = _series_index(lat)
    x = _np.ascontiguousarray(_np.asarray(lon, dtype=_np.float64).reshape(-1))
    y = _np.ascontiguousarray(_np.asarray(lat, dtype=_np.float64).reshape(-1))
    numbers, first_bad, message = _gridvane.locate_many(x, y, int(scale), bool(old),
                                                        bool(window_rule), out)
    if errors == "raise":
        _raise_at(first_bad, message, "point")
    return _as_series(numbers, index)


def _map_numbers(function, numbers, errors, *args):
    _check_errors(errors)
    if isinstance(numbers, str):
        out, first_bad, message = function([numbers], *args)
        if first_bad >= 0:
            if errors == "coerce":
                return None
            raise ValueError(message)
        return str(out[0])
    index = _series_index(numbers)
    out, first_bad, message = function(_texts(numbers), *args)
    if errors == "raise":
        _raise_at(first_bad, message, "number")
    return _as_series(out, index)


def convert(numbers, errors="raise"):
    """Each sheet number in the other numbering: new to old, old to new."""
    return _map_numbers(_gridvane.convert_many, numbers, errors)


def normalize(numbers, errors="raise"):
    """The canonical new number of sheet numbers written in any form (old, lower case, blanks,
    full-width characters)."""
    return _map_numbers(_gridvane.normalize_many, numbers, errors)


def parent(numbers, scale, errors="raise"):
    """The sheet of a smaller scale (larger denominator) holding each sheet."""
    return _map_numbers(_gridvane.parent_many, numbers, errors, int(scale))


def _read(numbers, errors):
    _check_errors(errors)
    texts = [numbers] if isinstance(numbers, str) else _texts(numbers)
    scales, edges, first_bad, message = _gridvane.read_many(texts)
    if first_bad >= 0 and (errors == "raise" or isinstance(numbers, str)):
        if isinstance(numbers, str) and errors == "coerce":
            return None, None
        raise ValueError(message if isinstance(numbers, str) else f"number {first_bad}: {message}")
    return scales, edges


def scale_of(numbers, errors="raise"):
    """The scale denominator of each sheet number (0 where unreadable with errors="coerce")."""
    scales, _ = _read(numbers, errors)
    if isinstance(numbers, str):
        return None if scales is None else int(scales[0])
    return _as_series(scales, _series_index(numbers))


def bounds(numbers, errors="raise"):
    """Each sheet's edges in degrees as an (n, 4) array: west, south, east, north (a tuple for
    one number; NaN rows where unreadable with errors="coerce")."""
    _, edges = _read(numbers, errors)
    if isinstance(numbers, str):
        return None if edges is None else tuple(float(v) for v in edges[0])
    return edges


MAX_SHEETS = 1000000


def children(number, scale, max_sheets=MAX_SHEETS):
    """The sheets of a larger scale inside a sheet, south to north, each row west to east.

    A list of more than max_sheets sheets is refused with ValueError before any is formed
    (1:500 sheets in a 1:1,000,000 sheet are 5,308,416); Ctrl+C stops a long list."""
    return _gridvane.children(str(number), int(scale), int(max_sheets))


def scale(text):
    """The denominator of a scale written as surveyors write it: "50000", "1:50000", "1：5万",
    "1：2.5万", "1：100万" …; ValueError for any other text."""
    return _gridvane.scale_parse(str(text))


def scale_name(scale):
    """A scale's short name: "1：100万" … "1：2.5万", "1：1万", "1：5000" … "1：500"."""
    name = _gridvane.scale_name(int(scale))
    if not name:
        raise ValueError(f"no scale 1:{scale}")
    return name


def column_name(scale, old=False, short=False):
    """The name of the column of sheet numbers at a scale that every face writes: "sheet_50000",
    "old_50000" for old numbers; short: "S50000" and "O50000", unique in a Shapefile's ten
    characters."""
    return _gridvane.column_name(int(scale), bool(old), bool(short))


def neighbours(number, old=False):
    """The eight neighbours of a sheet: a dict nw n ne w e sw s se (None beyond the grid)."""
    return _gridvane.neighbours(str(number), bool(old))


def region(west, south, east, north, scale, max_sheets=MAX_SHEETS, with_overlap=False):
    """The sheets covering a rectangle of longitude and latitude (degrees), south to north,
    each row west to east; with_overlap: (sheet, share of the sheet inside the rectangle) pairs,
    the share exactly 1 for a sheet inside. More than max_sheets sheets are refused with
    ValueError."""
    return _gridvane.region(float(west), float(south), float(east), float(north), int(scale),
                            int(max_sheets), bool(with_overlap))


def cover(geometry, scale, mode="intersects", min_overlap=0.0, max_sheets=MAX_SHEETS):
    """The sheets covering a polygon or multipolygon in longitude and latitude, with the share
    of each inside it: a list of (sheet, overlap) pairs.

    geometry: a shapely geometry, WKB bytes or WKT text. mode: "intersects" (the interiors meet;
    touching an edge or a corner is not enough), "within" (the sheet lies wholly inside) or
    "centre" (its centre does); min_overlap (0..1) drops slivers. More than max_sheets sheets
    are refused with ValueError; Ctrl+C stops the work.
    """
    flags = _gridvane.cover_mode(str(mode))  # the library's names (any case) and message
    if not (0 <= min_overlap <= 1):
        raise ValueError("min_overlap must lie between 0 and 1")
    if isinstance(geometry, (bytes, bytearray, memoryview)):
        data, wkt = bytes(geometry), False
    elif isinstance(geometry, str):
        data, wkt = geometry.encode("utf-8"), True
    elif hasattr(geometry, "wkb"):
        data, wkt = geometry.wkb, False
    else:
        raise TypeError("geometry must be a shapely geometry, WKB bytes or WKT text")
    return _gridvane.cover(data, wkt, int(scale), flags, float(min_overlap),
                           int(max_sheets))


def params(number, ellipsoid="CGCS2000", old=False):
    """A sheet's parameters on an ellipsoid, as gridvane-cli params --format json gives them:
    corners (seconds of arc, Gauss-Krueger x northing and y easting in metres), central meridian
    (seconds), zone, convergence (seconds), area (km^2) and edge lengths on the map (cm)."""
    return _json.loads(_gridvane.params_json(str(number), str(ellipsoid), bool(old)))


def _gk(function, ellipsoid, central_meridian, u, v):
    scalar = _np.isscalar(u) and _np.isscalar(v)
    a = _np.ascontiguousarray(_np.asarray(u, dtype=_np.float64).reshape(-1))
    b = _np.ascontiguousarray(_np.asarray(v, dtype=_np.float64).reshape(-1))
    *out, first_bad, message = function(str(ellipsoid), float(central_meridian), a, b)
    if scalar:
        if first_bad >= 0:
            raise ValueError(message)
        return tuple(float(o[0]) for o in out)
    return tuple(out)


def gk_forward(lon, lat, central_meridian, ellipsoid="CGCS2000"):
    """Gauss-Krueger: degrees to (x northing, y easting with 500 km added, convergence in
    degrees), metres; NaN where a point fails in arrays, ValueError for a scalar."""
    return _gk(_gridvane.gk_forward, ellipsoid, central_meridian, lon, lat)


def gk_inverse(x, y, central_meridian, ellipsoid="CGCS2000"):
    """Gauss-Krueger inverse: (x northing, y easting with 500 km added, no zone number) in
    metres to (lon, lat, convergence), degrees. A point outside the projection's domain (an
    easting still carrying its zone number, say) raises ValueError for scalars and is NaN in
    arrays."""
    return _gk(_gridvane.gk_inverse, ellipsoid, central_meridian, x, y)


def ellipsoids():
    """The ellipsoids known by name: {name: (semi-major axis in metres, flattening)}."""
    return {name: _gridvane.ellipsoid(name)
            for name in ("CGCS2000", "WGS84", "Beijing1954", "Xian1980")}
