"""The compiled part of the gridvane package, over libgridvane's C interface through ctypes.

The package normally uses its pybind11 module (_gridvane). Where no such module can be loaded
(the QGIS plugin zip on Windows, whose Python has no compiler behind it), this module offers the
same functions, with the same answers and messages, over the shared library itself:
gridvane.dll beside this file on Windows, libgridvane.so.1 beside it or installed on Linux
(GRIDVANE_LIBRARY names another). GRIDVANE_BACKEND=ctypes chooses it even where the compiled
module loads (for its tests).
"""
import ctypes
import ctypes.util
import os
import signal
import sys
import threading

import numpy as _np

_here = os.path.dirname(os.path.abspath(__file__))


def _load():
    given = os.environ.get("GRIDVANE_LIBRARY")  # a path to the library, for tests and oddities
    if given:
        return ctypes.CDLL(given)
    names = ["gridvane.dll"] if os.name == "nt" else ["libgridvane.so.1", "libgridvane.so"]
    for name in names:
        path = os.path.join(_here, name)
        if os.path.exists(path):
            return ctypes.CDLL(path)
    found = ctypes.util.find_library("gridvane")
    for name in names + ([found] if found else []):
        try:
            return ctypes.CDLL(name)
        except OSError:
            continue
    raise ImportError("libgridvane not found: neither " + " nor ".join(names) +
                      " beside the gridvane package nor installed")


_lib = _load()

_c_double_p = ctypes.POINTER(ctypes.c_double)
_c_int_p = ctypes.POINTER(ctypes.c_int)


class _Item(ctypes.Structure):
    _fields_ = [("number", ctypes.c_char_p), ("west", ctypes.c_double),
                ("south", ctypes.c_double), ("east", ctypes.c_double),
                ("north", ctypes.c_double), ("overlap", ctypes.c_double)]


class _Sheet(ctypes.Structure):
    _fields_ = [("number", ctypes.c_char * 16), ("old_number", ctypes.c_char * 32),
                ("denominator", ctypes.c_int32), ("west", ctypes.c_double),
                ("south", ctypes.c_double), ("east", ctypes.c_double),
                ("north", ctypes.c_double)]


class _IndexRow(ctypes.Structure):
    _fields_ = [("number", ctypes.c_char * 16), ("old_number", ctypes.c_char * 32),
                ("scale", ctypes.c_int32), ("west", ctypes.c_double), ("south", ctypes.c_double),
                ("east", ctypes.c_double), ("north", ctypes.c_double), ("row", ctypes.c_int32),
                ("col", ctypes.c_int32), ("map1m", ctypes.c_char * 16), ("zone6", ctypes.c_int32),
                ("zone3", ctypes.c_int32), ("relation", ctypes.c_char * 8),
                ("overlap", ctypes.c_double)]


class _Ellipsoid(ctypes.Structure):
    _fields_ = [("a", ctypes.c_double), ("f", ctypes.c_double)]


_INTERRUPT_CHECK = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)


def _declare(name, restype, *argtypes):
    function = getattr(_lib, name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


_version = _declare("gv_version", ctypes.c_char_p)
_last_message = _declare("gv_last_message", ctypes.c_char_p)
_error_name = _declare("gv_error_name", ctypes.c_char_p, ctypes.c_int)
_locate = _declare("gv_locate", ctypes.c_int, ctypes.c_double, ctypes.c_double, ctypes.c_int32,
                   ctypes.c_uint32, ctypes.c_char_p, ctypes.c_size_t)
_locate_many = _declare("gv_locate_many", ctypes.c_int, ctypes.c_size_t, _c_double_p,
                        _c_double_p, ctypes.c_int32, ctypes.c_uint32, ctypes.c_void_p,
                        ctypes.c_size_t, _c_int_p)
_sheet_read = _declare("gv_sheet_read", ctypes.c_int, ctypes.c_char_p, ctypes.POINTER(_Sheet))
_convert = _declare("gv_convert", ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p,
                    ctypes.c_size_t)
_parent = _declare("gv_parent", ctypes.c_int, ctypes.c_char_p, ctypes.c_int32, ctypes.c_uint32,
                   ctypes.c_char_p, ctypes.c_size_t)
_index_row_of = _declare("gv_index_row_of", ctypes.c_int, ctypes.c_char_p, ctypes.c_double,
                         ctypes.POINTER(_IndexRow))
_index_column = _declare("gv_index_column", ctypes.c_char_p, ctypes.c_size_t)
_scale_at = _declare("gv_scale_at", ctypes.c_int32, ctypes.c_size_t)
_scale_parse = _declare("gv_scale_parse", ctypes.c_int, ctypes.c_char_p,
                        ctypes.POINTER(ctypes.c_int32))
_scale_name = _declare("gv_scale_name", ctypes.c_char_p, ctypes.c_int32)
_cover_mode = _declare("gv_cover_mode", ctypes.c_int, ctypes.c_char_p,
                       ctypes.POINTER(ctypes.c_uint32))
_column_name = _declare("gv_column_name", ctypes.c_int, ctypes.c_int32, ctypes.c_uint32,
                        ctypes.c_char_p, ctypes.c_size_t)
_neighbours = _declare("gv_neighbours", ctypes.c_int, ctypes.c_char_p, ctypes.c_uint32,
                       ctypes.c_char_p, ctypes.c_size_t)
_region = _declare("gv_region", ctypes.c_void_p, ctypes.c_double, ctypes.c_double,
                   ctypes.c_double, ctypes.c_double, ctypes.c_int32, ctypes.c_uint32, _c_int_p)
_contained = _declare("gv_contained", ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32,
                      ctypes.c_uint32, _c_int_p)
_cover = _declare("gv_cover", ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int32,
                  ctypes.c_uint32, ctypes.c_double, _c_int_p)
_list_count = _declare("gv_list_count", ctypes.c_int64, ctypes.c_void_p)
_list_next = _declare("gv_list_next", ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(_Item))
_list_free = _declare("gv_list_free", None, ctypes.c_void_p)
_list_status = _declare("gv_list_status", ctypes.c_int, ctypes.c_void_p)
_set_interrupt_check = _declare("gv_set_interrupt_check", None, _INTERRUPT_CHECK,
                                ctypes.c_void_p)
_ellipsoid_find = _declare("gv_ellipsoid_find", ctypes.c_int, ctypes.c_char_p,
                           ctypes.POINTER(_Ellipsoid))
_gk_forward = _declare("gv_gk_forward", ctypes.c_int, ctypes.POINTER(_Ellipsoid),
                       ctypes.c_double, ctypes.c_double, ctypes.c_double, _c_double_p,
                       _c_double_p, _c_double_p)
_gk_inverse = _declare("gv_gk_inverse", ctypes.c_int, ctypes.POINTER(_Ellipsoid),
                       ctypes.c_double, ctypes.c_double, ctypes.c_double, _c_double_p,
                       _c_double_p, _c_double_p)
_params_json = _declare("gv_params_json", ctypes.c_int, ctypes.c_char_p, ctypes.c_char_p,
                        ctypes.c_uint32, ctypes.c_char_p, ctypes.c_size_t)

# The C interface's constants (gridvane.h).
_NUMBER_SIZE, _OLD_NUMBER_SIZE = 16, 32
_OLD, _WINDOW_RULE, _WKT = 1, 2, 4
COVER_WITHIN, COVER_CENTRE = 8, 16
_SHORT_NAME = 32
_E_SCALE, _E_NO_OLD, _E_ARGUMENT, _E_INTERRUPTED = 2, 4, 6, 9
_NUL = "图号中不能有 NUL 字符"

version = _version().decode("ascii")


def _message():
    return _last_message().decode("utf-8", "replace")


def _raise(error):
    message = _message()
    raise ValueError(message if message else _error_name(error).decode("ascii"))


def _check(error):
    if error != 0:
        _raise(error)


def _text(value):
    """A str as the C interface takes it: UTF-8, refused when it holds a NUL."""
    if "\0" in value:
        raise ValueError(_NUL)
    return value.encode("utf-8")


def _number_width(scale, old):
    if old:
        return 15
    return 12 if scale in (2000, 1000, 500) else 10


def _unicode(cells, stride, width):
    """Fixed-width NUL-padded ASCII cells as a numpy array of dtype <U`width`."""
    raw = _np.frombuffer(cells, dtype=f"S{stride}")
    return raw.astype(f"<U{width}")


def locate_many(lon, lat, scale, old, window_rule, out=None):
    lon = _np.ascontiguousarray(lon, dtype=_np.float64)
    lat = _np.ascontiguousarray(lat, dtype=_np.float64)
    if lon.ndim != 1 or lat.ndim != 1 or lon.size != lat.size:
        raise ValueError("lon and lat must be one-dimensional and of the same length")
    n = lon.size
    width = _number_width(scale, old)
    stride = _OLD_NUMBER_SIZE if old else _NUMBER_SIZE
    flags = (_OLD if old else 0) | (_WINDOW_RULE if window_rule else 0)
    cells = ctypes.create_string_buffer(max(1, n * stride))
    errors = _np.zeros(n, dtype=_np.intc)
    first = _locate_many(n, lon.ctypes.data_as(_c_double_p), lat.ctypes.data_as(_c_double_p),
                         int(scale), flags, cells, stride, errors.ctypes.data_as(_c_int_p))
    if first in (_E_SCALE, _E_ARGUMENT, _E_NO_OLD):
        raise ValueError(_message())
    message = _message() if first != 0 else ""
    numbers = _unicode(cells.raw[:n * stride], stride, width)
    bad = _np.flatnonzero(errors != 0)
    first_bad = int(bad[0]) if bad.size else -1
    if out is not None:
        if (not isinstance(out, _np.ndarray) or out.ndim != 1 or out.size != n or
                out.dtype != _np.dtype(f"<U{width}") or not out.flags.writeable or
                not out.flags.c_contiguous):
            raise ValueError(f"out must be a writeable one-dimensional array of dtype <U{width} "
                             "and the points' length")
        out[...] = numbers
        numbers = out
    return numbers, first_bad, message


def locate_one(lon, lat, scale, old, window_rule):
    number = ctypes.create_string_buffer(_OLD_NUMBER_SIZE)
    flags = (_OLD if old else 0) | (_WINDOW_RULE if window_rule else 0)
    _check(_locate(lon, lat, int(scale), flags, number, _OLD_NUMBER_SIZE))
    return number.value.decode("ascii")


def _map_numbers(numbers, size, function):
    results, first_bad, first_message = [], -1, ""
    out = ctypes.create_string_buffer(size)
    for i, number in enumerate(numbers):
        if "\0" in number:
            error, message = 2, _NUL
        else:
            error = function(number.encode("utf-8"), out, size)
            message = _message() if error else ""
        if error:
            results.append("")
            if first_bad < 0:
                first_bad, first_message = i, message
        else:
            results.append(out.value.decode("utf-8"))
    width = max([1] + [len(r) for r in results])
    return _np.array(results, dtype=f"<U{width}"), first_bad, first_message


def convert_many(numbers):
    return _map_numbers(numbers, _OLD_NUMBER_SIZE, _convert)


def normalize_many(numbers):
    sheet = _Sheet()

    def normalize(text, out, size):
        error = _sheet_read(text, ctypes.byref(sheet))
        if error == 0:
            ctypes.memmove(out, sheet.number, min(size, _NUMBER_SIZE))
        return error
    return _map_numbers(numbers, _NUMBER_SIZE, normalize)


def parent_many(numbers, scale):
    return _map_numbers(numbers, _NUMBER_SIZE,
                        lambda text, out, size: _parent(text, int(scale), 0, out, size))


def read_many(numbers):
    n = len(numbers)
    scales = _np.zeros(n, dtype=_np.int32)
    bounds = _np.full((n, 4), _np.nan)
    first_bad, first_message = -1, ""
    sheet = _Sheet()
    for i, number in enumerate(numbers):
        bad = "\0" in number
        if bad or _sheet_read(number.encode("utf-8"), ctypes.byref(sheet)) != 0:
            if first_bad < 0:
                first_bad, first_message = i, _NUL if bad else _message()
            continue
        scales[i] = sheet.denominator
        bounds[i] = (sheet.west, sheet.south, sheet.east, sheet.north)
    return scales, bounds, first_bad, first_message


class _StopOnSignals:
    """While the library works, Ctrl+C is only noted: a SIGINT handler of this call's own records
    it when the library's interrupt check enters Python, the check then stops the work, and
    KeyboardInterrupt is raised once the call is back. (Off the main thread, where no handler
    can be set, the work runs to its end.)"""

    def __init__(self):
        self.noted = False
        self.previous = None
        self.check = _INTERRUPT_CHECK(lambda _data: 1 if self.noted else 0)

    def _note(self, _signum, _frame):
        self.noted = True

    def __enter__(self):
        if threading.current_thread() is threading.main_thread():
            self.previous = signal.signal(signal.SIGINT, self._note)
            _set_interrupt_check(self.check, None)
        return self

    def __exit__(self, *exc):
        if self.previous is not None:
            _set_interrupt_check(_INTERRUPT_CHECK(), None)
            signal.signal(signal.SIGINT, self.previous)
        if self.noted:
            raise KeyboardInterrupt
        return False


def _list_of(handle, error, with_overlap, max_sheets):
    if not handle:
        _raise(error.value)
    try:
        count = _list_count(handle)
        if count > max_sheets:
            raise ValueError(f"将有 {count} 幅图，多于 max_sheets {max_sheets}；"
                             "确要列出时放宽 max_sheets")
        item = _Item()
        out = []
        while _list_next(handle, ctypes.byref(item)):
            number = item.number.decode("ascii")
            out.append((number, item.overlap) if with_overlap else number)
        _check(_list_status(handle))  # ended early: no partial list handed back as whole
        return out
    finally:
        _list_free(handle)


def children(number, scale, max_sheets):
    error = ctypes.c_int(0)
    handle = _contained(_text(number), int(scale), 0, ctypes.byref(error))
    return _list_of(handle, error, False, max_sheets)


def region(west, south, east, north, scale, max_sheets, with_overlap):
    error = ctypes.c_int(0)
    handle = _region(west, south, east, north, int(scale), 0, ctypes.byref(error))
    return _list_of(handle, error, with_overlap, max_sheets)


def cover(geometry, wkt, scale, mode, min_overlap, max_sheets):
    error = ctypes.c_int(0)
    data = bytes(geometry)
    handle = None
    try:
        with _StopOnSignals():
            handle = _cover(data, len(data), int(scale), mode | (_WKT if wkt else 0),
                            min_overlap, ctypes.byref(error))
    except KeyboardInterrupt:
        if handle:
            _list_free(handle)
        raise
    return _list_of(handle, error, True, max_sheets)


def index_columns():
    names = []
    while (name := _index_column(len(names))) is not None:
        names.append(name.decode("ascii"))
    return tuple(names)


def index_row(number, overlap):
    r = _IndexRow()
    _check(_index_row_of(_text(number), float(overlap), ctypes.byref(r)))
    text = lambda b: b.decode("ascii")  # noqa: E731
    return (text(r.number), text(r.old_number) or None, r.scale, r.west, r.south, r.east,
            r.north, r.row, r.col, text(r.map1m), r.zone6, r.zone3, text(r.relation), r.overlap)


def scales():
    out = []
    while (d := _scale_at(len(out))) != 0:
        out.append(d)
    return tuple(out)


def scale_parse(text):
    d = ctypes.c_int32(0)
    _check(_scale_parse(_text(text), ctypes.byref(d)))
    return d.value


def scale_name(denominator):
    return _scale_name(int(denominator)).decode("utf-8")


def cover_mode(name):
    flags = ctypes.c_uint32(0)
    _check(_cover_mode(_text(name), ctypes.byref(flags)))
    return flags.value


def column_name(scale, old, short):
    name = ctypes.create_string_buffer(32)
    _check(_column_name(int(scale), (_OLD if old else 0) | (_SHORT_NAME if short else 0), name, 32))
    return name.value.decode("utf-8")


def neighbours(number, old):
    cells = ctypes.create_string_buffer(8 * _OLD_NUMBER_SIZE)
    _check(_neighbours(_text(number), _OLD if old else 0, cells, _OLD_NUMBER_SIZE))
    out = {}
    for i, direction in enumerate(("nw", "n", "ne", "w", "e", "sw", "s", "se")):
        cell = cells.raw[i * _OLD_NUMBER_SIZE:(i + 1) * _OLD_NUMBER_SIZE].split(b"\0", 1)[0]
        out[direction] = cell.decode("utf-8") if cell else None
    return out


def params_json(number, ellipsoid, old):
    json = ctypes.create_string_buffer(4096)
    _check(_params_json(_text(number), _text(ellipsoid), _OLD if old else 0, json, 4096))
    return json.value.decode("utf-8")


def _ellipsoid_named(name):
    e = _Ellipsoid()
    _check(_ellipsoid_find(_text(name), ctypes.byref(e)))
    return e


def ellipsoid(name):
    e = _ellipsoid_named(name)
    return e.a, e.f


def _gk(function, ellipsoid_name, central_meridian, u, v):
    u = _np.ascontiguousarray(u, dtype=_np.float64)
    v = _np.ascontiguousarray(v, dtype=_np.float64)
    if u.ndim != 1 or v.ndim != 1 or u.size != v.size:
        raise ValueError("the coordinate arrays must be one-dimensional and of the same length")
    e = _ellipsoid_named(ellipsoid_name)
    n = u.size
    a, b, c = _np.empty(n), _np.empty(n), _np.empty(n)
    x, y, g = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
    first_bad, message = -1, ""
    for i in range(n):
        if function(ctypes.byref(e), central_meridian, float(u[i]), float(v[i]), ctypes.byref(x),
                    ctypes.byref(y), ctypes.byref(g)) != 0:
            a[i] = b[i] = c[i] = _np.nan
            if first_bad < 0:
                first_bad, message = i, _message()
        else:
            a[i], b[i], c[i] = x.value, y.value, g.value
    return a, b, c, first_bad, message


def gk_forward(ellipsoid_name, central_meridian, u, v):
    return _gk(_gk_forward, ellipsoid_name, central_meridian, u, v)


def gk_inverse(ellipsoid_name, central_meridian, u, v):
    return _gk(_gk_inverse, ellipsoid_name, central_meridian, u, v)


__all__ = [name for name in dir(sys.modules[__name__]) if not name.startswith("_")]
