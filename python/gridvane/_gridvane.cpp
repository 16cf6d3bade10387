// The compiled part of the Python module: libgridvane's C interface over numpy arrays. Loops run
// in C++ without the GIL; the results are numpy arrays of fixed-width strings written in place.
// The Python layer (__init__.py) takes pandas, lists and scalars and gives them back in kind.
#include <gridvane.h>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace py = pybind11;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

[[noreturn]] void raise(gv_error e) {
    const std::string message = gv_last_message();
    throw py::value_error(message.empty() ? std::string(gv_error_name(e)) : message);
}

void check(gv_error e) {
    if (e != GV_OK)
        raise(e);
}

// A numpy array of `n` strings `width` characters wide (dtype "<U{width}"), from ASCII text at
// `text + i * stride` (NUL-terminated or full).
// A new array of n cells of dtype <U`width`, its contents undefined: every cell is written by
// the caller. It is made as bytes and viewed as text because numpy zero-fills a new text array
// through calloc, whose fresh pages are faulted in 4 KiB at a time, where a byte array is
// allocated plainly and advised onto huge pages: for 10,000,000 numbers (400 MB) that is most
// of the call's time.
py::array newUnicodeArray(size_t n, size_t width) {
    py::array_t<uint8_t> bytes(static_cast<py::ssize_t>(n * width * 4));
    return bytes.attr("view")(py::dtype("<U" + std::to_string(width)));
}

py::array unicodeArray(size_t n, size_t width, const char *text, size_t stride,
                       const std::vector<bool> *blank = nullptr) {
    py::array out = newUnicodeArray(n, width);
    auto *cells = static_cast<uint32_t *>(out.mutable_data());
    {
        py::gil_scoped_release release;
        for (size_t i = 0; i < n; ++i) {
            uint32_t *cell = cells + i * width;
            const char *s = text + i * stride;
            size_t j = 0;
            if (!blank || !(*blank)[i])
                for (; j < width && s[j]; ++j)
                    cell[j] = static_cast<unsigned char>(s[j]);
            for (; j < width; ++j)
                cell[j] = 0;
        }
    }
    return out;
}

// The widest number of a scale: new numbers have 10 characters (12 at 1:2,000 and larger), old
// ones at most 15 ("K-49-144-(64)-d").
size_t numberWidth(int32_t scale, bool old) {
    if (old)
        return 15;
    return scale == 2000 || scale == 1000 || scale == 500 ? 12 : 10;
}

// The sheets of n points, located a block at a time into a small buffer that stays in the
// cache and copied into the result's cells. Bad points (NaN, beyond the grid) are empty; the
// first one's position and message are handed back.
py::tuple locateMany(const Doubles &lon, const Doubles &lat, int32_t scale, bool old,
                     bool windowRule, const py::object &into) {
    if (lon.ndim() != 1 || lat.ndim() != 1 || lon.size() != lat.size())
        throw py::value_error("lon and lat must be one-dimensional and of the same length");
    const size_t n = static_cast<size_t>(lon.size());
    const size_t width = numberWidth(scale, old);
    const size_t stride = old ? GV_OLD_NUMBER_SIZE : GV_NUMBER_SIZE;
    const uint32_t flags = (old ? GV_OLD : 0) | (windowRule ? GV_WINDOW_RULE : 0);
    // The cells: a new array, or the caller's own of the same kind (no new memory to touch).
    py::array out;
    if (into.is_none()) {
        out = newUnicodeArray(n, width);
    } else {
        out = py::reinterpret_borrow<py::array>(into);
        if (out.ndim() != 1 || static_cast<size_t>(out.size()) != n ||
            out.dtype().kind() != 'U' || static_cast<size_t>(out.itemsize()) != width * 4 ||
            !(out.flags() & py::array::c_style) || !out.writeable())
            throw py::value_error("out must be a writeable one-dimensional array of dtype <U" +
                                  std::to_string(width) + " and the points' length");
    }
    auto *cells = static_cast<uint32_t *>(out.mutable_data());
    const double *x = lon.data(), *y = lat.data();
    long long firstBad = -1;
    gv_error callError = GV_OK;
    std::string message;
    {
        py::gil_scoped_release release;
        constexpr size_t kBlock = 4096;
        std::vector<char> text(kBlock * stride);
        std::vector<gv_error> errors(kBlock);
        for (size_t at = 0; at < n && callError == GV_OK; at += kBlock) {
            const size_t m = std::min(kBlock, n - at);
            const gv_error first = gv_locate_many(m, x + at, y + at, scale, flags, text.data(),
                                                  stride, errors.data());
            if (first == GV_E_SCALE || first == GV_E_ARGUMENT || first == GV_E_NO_OLD ||
                first == GV_E_FLAGS || first == GV_E_NULL) {
                // The call, not a point: a scale that is none, old numbers where there are none.
                callError = first;
                message = gv_last_message();
                break;
            }
            for (size_t i = 0; i < m; ++i) {
                uint32_t *cell = cells + (at + i) * width;
                size_t j = 0;
                if (!old && errors[i] == GV_OK) {
                    // A new number fills its cell exactly (10 characters, 12 at the large
                    // scales): widened without looking for its end, which vectorises.
                    const auto *s = reinterpret_cast<const unsigned char *>(text.data() + i * stride);
                    for (size_t k = 0; k < width; ++k)
                        cell[k] = s[k];
                    continue;
                }
                if (errors[i] == GV_OK) {
                    const char *s = text.data() + i * stride;
                    for (; j < width && s[j]; ++j)
                        cell[j] = static_cast<unsigned char>(s[j]);
                } else if (firstBad < 0) {
                    firstBad = static_cast<long long>(at + i);
                    message = first != GV_OK ? gv_last_message() : "";
                }
                for (; j < width; ++j)
                    cell[j] = 0;
            }
        }
    }
    if (callError != GV_OK)
        throw py::value_error(message);
    return py::make_tuple(out, firstBad, py::str(message));
}

// Text arrays in, text arrays out: one function of a number a cell. Bad cells raise (with
// their position) or are left empty.
template <class F>
py::tuple mapNumbers(const std::vector<std::string> &numbers, size_t stride, F &&f) {
    const size_t n = numbers.size();
    std::vector<char> text(n * stride + 1, '\0');
    std::vector<bool> blank(n, false);
    long long firstBad = -1;
    std::string firstMessage;
    {
        py::gil_scoped_release release;
        for (size_t i = 0; i < n; ++i) {
            const bool cut = numbers[i].find('\0') != std::string::npos;
            gv_error e = cut ? GV_E_SHEET : f(numbers[i].c_str(), text.data() + i * stride, stride);
            if (e != GV_OK) {
                blank[i] = true;
                if (firstBad < 0) {
                    firstBad = static_cast<long long>(i);
                    firstMessage = cut ? "图号中不能有 NUL 字符" : gv_last_message();
                }
            }
        }
    }
    size_t width = 1;
    for (size_t i = 0; i < n; ++i)
        if (!blank[i])
            width = std::max(width, std::strlen(text.data() + i * stride));
    return py::make_tuple(unicodeArray(n, width, text.data(), stride, &blank), firstBad,
                          py::str(firstMessage));
}

// While the library works without the GIL, Ctrl+C is only noted by the interpreter: the
// library's interrupt check takes the GIL now and then to run the signal handlers, and a
// KeyboardInterrupt (or any exception a handler raises) stops the work.
int pythonSignalPending(void *) {
    py::gil_scoped_acquire gil;
    return PyErr_CheckSignals() != 0 ? 1 : 0;
}

// Installs that check for the current thread while the library works.
class SignalsStopWork {
public:
    SignalsStopWork() { gv_set_interrupt_check(pythonSignalPending, nullptr); }
    ~SignalsStopWork() { gv_set_interrupt_check(nullptr, nullptr); }
};

// A failed call of the library as a Python exception: the signal handler's own exception when
// the work was interrupted, else ValueError with the library's message.
[[noreturn]] void raiseCall(gv_error e) {
    if (e == GV_E_INTERRUPTED && PyErr_Occurred())
        throw py::error_already_set();
    raise(e);
}

struct ListFree {
    void operator()(gv_list *l) const { gv_list_free(l); }
};
using HeldList = std::unique_ptr<gv_list, ListFree>;

// A list of the library as a Python list: refused whole when it holds more than `maxSheets`
// (its count is known before the first item), else read a block at a time without the GIL,
// with Ctrl+C honoured between blocks.
py::list listOf(gv_list *raw, gv_error error, bool withOverlap, long long maxSheets) {
    HeldList list(raw);
    if (!list)
        raiseCall(error);
    const int64_t count = gv_list_count(list.get());
    if (count > maxSheets)
        throw py::value_error("将有 " + std::to_string(count) + " 幅图，多于 max_sheets " +
                              std::to_string(maxSheets) + "；确要列出时放宽 max_sheets");
    constexpr size_t kBlock = 65536;
    std::vector<char> numbers(kBlock * GV_OLD_NUMBER_SIZE);
    std::vector<double> overlaps(kBlock);
    py::list out;
    for (bool more = true; more;) {
        size_t n = 0;
        {
            py::gil_scoped_release release;
            gv_item item;
            while (n < kBlock && (more = gv_list_next(list.get(), &item) != 0)) {
                std::strncpy(numbers.data() + n * GV_OLD_NUMBER_SIZE, item.number,
                             GV_OLD_NUMBER_SIZE - 1);
                numbers[n * GV_OLD_NUMBER_SIZE + GV_OLD_NUMBER_SIZE - 1] = '\0';
                overlaps[n++] = item.overlap;
            }
        }
        if (PyErr_CheckSignals() != 0)
            throw py::error_already_set();
        for (size_t i = 0; i < n; ++i) {
            py::str number(numbers.data() + i * GV_OLD_NUMBER_SIZE);
            if (withOverlap)
                out.append(py::make_tuple(number, overlaps[i]));
            else
                out.append(number);
        }
    }
    // The walk ended early (memory): no partial list is handed back as if whole.
    if (gv_error status = gv_list_status(list.get()))
        raiseCall(status);
    return out;
}

// Text handed to the library must hold no NUL: C would read it cut short there.
void noNul(const std::string &text) {
    if (text.find('\0') != std::string::npos)
        throw py::value_error("图号中不能有 NUL 字符");
}

gv_ellipsoid ellipsoidNamed(const std::string &name) {
    noNul(name);
    gv_ellipsoid e;
    check(gv_ellipsoid_find(name.c_str(), &e));
    return e;
}

} // namespace

PYBIND11_MODULE(_gridvane, m) {
    m.doc() = "libgridvane's C interface for the gridvane package";
    m.attr("version") = gv_version();

    m.def("locate_many", &locateMany, py::arg("lon"), py::arg("lat"), py::arg("scale"),
          py::arg("old"), py::arg("window_rule"), py::arg("out") = py::none());

    m.def(
        "locate_one",
        [](double lon, double lat, int32_t scale, bool old, bool windowRule) {
            char number[GV_OLD_NUMBER_SIZE];
            check(gv_locate(lon, lat, scale, (old ? GV_OLD : 0) | (windowRule ? GV_WINDOW_RULE : 0),
                            number, sizeof number));
            return std::string(number);
        },
        py::arg("lon"), py::arg("lat"), py::arg("scale"), py::arg("old"), py::arg("window_rule"));

    m.def("convert_many", [](const std::vector<std::string> &numbers) {
        return mapNumbers(numbers, GV_OLD_NUMBER_SIZE, [](const char *s, char *out, size_t size) {
            return gv_convert(s, out, size);
        });
    });
    m.def("normalize_many", [](const std::vector<std::string> &numbers) {
        return mapNumbers(numbers, GV_NUMBER_SIZE, [](const char *s, char *out, size_t size) {
            gv_sheet sheet;
            gv_error e = gv_sheet_read(s, &sheet);
            if (e == GV_OK)
                std::memcpy(out, sheet.number, std::min(size, sizeof sheet.number));
            return e;
        });
    });
    m.def("parent_many", [](const std::vector<std::string> &numbers, int32_t scale) {
        return mapNumbers(numbers, GV_NUMBER_SIZE, [scale](const char *s, char *out, size_t size) {
            return gv_parent(s, scale, 0, out, size);
        });
    });

    // Scale and bounds of each number: (scales, bounds (n, 4), first bad index, its message).
    m.def("read_many", [](const std::vector<std::string> &numbers) {
        const size_t n = numbers.size();
        py::array_t<int32_t> scales(static_cast<py::ssize_t>(n));
        py::array_t<double> bounds({static_cast<py::ssize_t>(n), py::ssize_t(4)});
        auto s = scales.mutable_unchecked<1>();
        auto b = bounds.mutable_unchecked<2>();
        long long firstBad = -1;
        std::string firstMessage;
        for (size_t i = 0; i < n; ++i) {
            gv_sheet sheet;
            const auto at = static_cast<py::ssize_t>(i);
            const bool cut = numbers[i].find('\0') != std::string::npos;
            if (cut || gv_sheet_read(numbers[i].c_str(), &sheet) != GV_OK) {
                if (firstBad < 0) {
                    firstBad = static_cast<long long>(i);
                    firstMessage = cut ? "图号中不能有 NUL 字符" : gv_last_message();
                }
                s(at) = 0;
                for (py::ssize_t j = 0; j < 4; ++j)
                    b(at, j) = std::numeric_limits<double>::quiet_NaN();
                continue;
            }
            s(at) = sheet.denominator;
            b(at, 0) = sheet.west;
            b(at, 1) = sheet.south;
            b(at, 2) = sheet.east;
            b(at, 3) = sheet.north;
        }
        return py::make_tuple(scales, bounds, firstBad, firstMessage);
    });

    m.def("children", [](const std::string &number, int32_t scale, long long maxSheets) {
        noNul(number);
        gv_error e = GV_OK;
        return listOf(gv_contained(number.c_str(), scale, 0, &e), e, false, maxSheets);
    });
    m.def("region", [](double w, double s, double e, double n, int32_t scale, long long maxSheets,
                       bool withOverlap) {
        gv_error error = GV_OK;
        return listOf(gv_region(w, s, e, n, scale, 0, &error), error, withOverlap, maxSheets);
    });
    m.def("cover", [](const py::bytes &geometry, bool wkt, int32_t scale, uint32_t mode,
                      double minOverlap, long long maxSheets) {
        const std::string g = geometry;
        gv_error e = GV_OK;
        gv_list *list = nullptr;
        {
            py::gil_scoped_release release;
            SignalsStopWork signalsStop;
            list = gv_cover(g.data(), g.size(), scale, mode | (wkt ? GV_WKT : 0), minOverlap, &e);
        }
        return listOf(list, e, true, maxSheets);
    });
    m.attr("COVER_WITHIN") = static_cast<uint32_t>(GV_COVER_WITHIN);
    m.attr("COVER_CENTRE") = static_cast<uint32_t>(GV_COVER_CENTRE);

    m.def("index_columns", [] {
        py::list names;
        for (size_t i = 0; const char *name = gv_index_column(i); ++i)
            names.append(name);
        return py::tuple(names);
    });
    m.def("index_row", [](const std::string &number, double overlap) {
        noNul(number);
        gv_index_row r;
        check(gv_index_row_of(number.c_str(), overlap, &r));
        return py::make_tuple(r.number, r.old_number[0] ? py::object(py::str(r.old_number))
                                                        : py::object(py::none()),
                              r.scale, r.west, r.south, r.east, r.north, r.row, r.col, r.map1m,
                              r.zone6, r.zone3, r.relation, r.overlap);
    });
    m.def("scales", [] {
        py::list scales;
        for (size_t i = 0; int32_t d = gv_scale_at(i); ++i)
            scales.append(d);
        return py::tuple(scales);
    });
    m.def("scale_parse", [](const std::string &text) {
        noNul(text);
        int32_t denominator = 0;
        check(gv_scale_parse(text.c_str(), &denominator));
        return denominator;
    });
    m.def("scale_name", [](int32_t denominator) { return std::string(gv_scale_name(denominator)); });
    m.def("cover_mode", [](const std::string &name) {
        noNul(name);
        uint32_t flags = 0;
        check(gv_cover_mode(name.c_str(), &flags));
        return flags;
    });
    m.def("column_name", [](int32_t scale, bool old, bool shortName) {
        char name[32];
        check(gv_column_name(scale, (old ? GV_OLD : 0) | (shortName ? GV_SHORT_NAME : 0), name,
                             sizeof name));
        return std::string(name);
    });
    m.def("neighbours", [](const std::string &number, bool old) {
        noNul(number);
        char cells[8][GV_OLD_NUMBER_SIZE];
        check(gv_neighbours(number.c_str(), old ? GV_OLD : 0, cells[0], GV_OLD_NUMBER_SIZE));
        static const char *const directions[8] = {"nw", "n", "ne", "w", "e", "sw", "s", "se"};
        py::dict out;
        for (int i = 0; i < 8; ++i)
            out[directions[i]] = cells[i][0] ? py::object(py::str(cells[i])) : py::none();
        return out;
    });
    m.def("params_json", [](const std::string &number, const std::string &ellipsoid, bool old) {
        noNul(number);
        noNul(ellipsoid);
        char json[4096];
        check(gv_params_json(number.c_str(), ellipsoid.c_str(), old ? GV_OLD : 0, json,
                             sizeof json));
        return std::string(json);
    });
    m.def("ellipsoid", [](const std::string &name) {
        const gv_ellipsoid e = ellipsoidNamed(name);
        return py::make_tuple(e.a, e.f);
    });

    // Gauss-Krüger over arrays: (x or lon, y or lat, convergence), NaN where a point fails.
    auto gk = [](bool forward) {
        return [forward](const std::string &ellipsoid, double centralMeridian, const Doubles &u,
                         const Doubles &v) {
            if (u.ndim() != 1 || v.ndim() != 1 || u.size() != v.size())
                throw py::value_error("the coordinate arrays must be one-dimensional and of the "
                                      "same length");
            const gv_ellipsoid e = ellipsoidNamed(ellipsoid);
            const auto n = u.size();
            py::array_t<double> a(n), b(n), c(n);
            double *pa = a.mutable_data(), *pb = b.mutable_data(), *pc = c.mutable_data();
            const double *pu = u.data(), *pv = v.data();
            long long firstBad = -1;
            std::string message;
            {
                py::gil_scoped_release release;
                for (py::ssize_t i = 0; i < n; ++i) {
                    const gv_error r =
                        forward ? gv_gk_forward(&e, centralMeridian, pu[i], pv[i], pa + i, pb + i,
                                                pc + i)
                                : gv_gk_inverse(&e, centralMeridian, pu[i], pv[i], pa + i, pb + i,
                                                pc + i);
                    if (r != GV_OK) {
                        pa[i] = pb[i] = pc[i] = std::numeric_limits<double>::quiet_NaN();
                        if (firstBad < 0) {
                            firstBad = static_cast<long long>(i);
                            message = gv_last_message();
                        }
                    }
                }
            }
            return py::make_tuple(a, b, c, firstBad, py::str(message));
        };
    };
    m.def("gk_forward", gk(true));
    m.def("gk_inverse", gk(false));
}
