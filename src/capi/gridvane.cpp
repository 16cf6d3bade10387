// The C interface (include/gridvane.h) over the library: each function checks its arguments,
// calls what the command line calls for the same question, and turns the answer into plain C.
// Nothing crosses the interface but return values and out-parameters: every exception is caught
// here, and the message of a failure is kept per thread for gv_last_message().
#include "gridvane.h"

#include "geodesy/ellipsoid.h"
#include "geodesy/gauss_krueger.h"
#include "formats/parameter_json.h"
#include "formats/index_columns.h"
#include "formats/wkb.h"
#include "geodesy/gis_angles.h"
#include "geodesy/sheet_geometry.h"
#include "geometry/cover.h"
#include "numbering/convert.h"
#include "numbering/locate.h"
#include "numbering/scale_table.h"
#include "numbering/sheet_reader.h"
#include "support/interrupt.h"
#include "support/utf8.h"
#include "tasks/neighbours.h"
#include "tasks/sheet_parameters.h"
#include "tasks/sheet_lists.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#ifndef GRIDVANE_VERSION
#error "GRIDVANE_VERSION must name the project's version"
#endif

using namespace gridvane;

namespace {

// Exposes the library to C callers: every entry point runs its body inside guarded, which turns
// any escaping exception into a gv_error, while failed and succeeded set or clear the per-thread
// message that gv_last_message hands back. A call first refuses its own arguments (null pointers
// and unknown flag bits through checkCall, the scale through scaleOf or listScale), then does the
// point or sheet work, and writes the answer through copyOut or a whole struct copy. Lists are
// GridList or CoverList objects made by makeList and walked by gv_list_next, which keeps the first
// failure in the list's status so that a failed walk stays ended. Areas can be read once into a
// gv_area and covered again with gv_cover_area. Each list must be freed with gv_list_free and each
// area with gv_area_free.
thread_local std::string t_message;

// Stores the message for this thread and passes the code through, so a refusal is a single return
// failed(...); the message stays until failed or succeeded runs again on this thread.
gv_error failed(gv_error e, std::string message) {
    t_message = std::move(message);
    return e;
}

// Clears the thread's message so gv_last_message does not report an older failure; checkCall and
// copyOut return GV_OK without clearing it, which is why the success paths end in succeeded(),
// directly or through answer or projected.
gv_error succeeded() {
    t_message.clear();
    return GV_OK;
}

// Runs a body that returns gv_error; nothing thrown gets out.
template <class Body> gv_error guarded(Body body) noexcept {
    // The handlers are tried in order: bad_alloc and Interrupted are matched before the catch-all,
    // so a memory shortage and a stopped walk keep their own codes, and anything else becomes
    // GV_E_INTERNAL. Being noexcept, the function lets nothing cross into C.
    try {
        return body();
    } catch (const std::bad_alloc &) {
        return failed(GV_E_MEMORY, "内存不足");
    } catch (const Interrupted &) {
        return failed(GV_E_INTERRUPTED, "已中止");
    } catch (...) {
        return failed(GV_E_INTERNAL, "内部错误");
    }
}

// The one message for a denominator that names no scale, shared by gv_locate, gv_locate_many,
// gv_parent, gv_scale_parse and listScale.
constexpr const char *kScaleChoices =
    "比例尺分母必须是 1000000 500000 250000 100000 50000 25000 10000 5000 2000 1000 500 之一";

// The scale index k that ScaleTable's spans, lengths and names take, or nothing when the
// denominator is not one of the table's.
std::optional<int> scaleOf(int32_t denominator) {
    return ScaleTable::indexOfAnyDenominator(denominator);
}

// True when no bit outside allowed is set: flags 0x5 against allowed 0x1 leaves 0x4 and fails,
// while flags 0 always passes.
bool onlyFlags(uint32_t flags, uint32_t allowed) {
    return (flags & ~allowed) == 0;
}

// The refusals of a call's own arguments, each of its kind and naming what is wrong, so that no
// face has to check arguments again to say something useful.
gv_error nullArgument(const char *name) {
    // GV_E_NULL with the argument's name in the message, so the caller learns which pointer was
    // missing.
    return failed(GV_E_NULL, std::string(name) + " 为空指针");
}
gv_error unknownFlags(uint32_t flags, uint32_t allowed) {
    // Only the offending bits are printed, in hex: flags 0x7 against allowed 0x3 prints 0x4.
    // Sixteen bytes hold 0x, the eight hex digits of a 32-bit value and the NUL.
    char bits[16];
    std::snprintf(bits, sizeof bits, "0x%X", static_cast<unsigned>(flags & ~allowed));
    return failed(GV_E_FLAGS, std::string("flags 含此函数不用的位：") + bits);
}
// The first refusal among a call's pointers and flags, or GV_OK.
gv_error checkCall(std::initializer_list<std::pair<const void *, const char *>> pointers,
                   uint32_t flags = 0, uint32_t allowed = 0) {
    // Pointers are checked in the order given and the first null one wins, before any flag test;
    // an empty list checks only the flags, which is how the list builders test flags alone.
    for (const auto &[pointer, name] : pointers)
        if (!pointer)
            return nullArgument(name);
    if (!onlyFlags(flags, allowed))
        return unknownFlags(flags, allowed);
    return GV_OK;
}

// Copies text into a caller's buffer of `size` bytes, NUL included.
gv_error copyOut(std::string_view text, char *out, size_t size) {
    // The text must fit with its NUL: ten characters need a size of 11, and with a size of 10
    // nothing is written and GV_E_BUFFER comes back.
    if (!out)
        return nullArgument("out");
    if (text.size() + 1 > size)
        return failed(GV_E_BUFFER, "输出缓冲区太小");
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return GV_OK;
}

// Whether n slots of `stride` bytes from `base` lie within the address space.
bool fitsInMemory(const void *base, size_t n, size_t stride) {
    // room is the number of bytes from base to the top of the address space; the slots fit when n
    // times stride does not exceed it.
    const uintptr_t start = reinterpret_cast<uintptr_t>(base);
    const uintptr_t room = UINTPTR_MAX - start;
    // Tested as n <= room / stride so the product is never formed and cannot overflow; a zero
    // stride puts every slot at base and always fits.
    return stride == 0 || n <= room / stride;
}

// A point in degrees as seconds, or the message for one that is not finite or not on the globe.
std::optional<Message> pointInSeconds(double lon, double lat, double &L, double &B) {
    // NaN and infinities are refused with their own message before anything is converted, so L and
    // B are written only past this test.
    if (!std::isfinite(lon) || !std::isfinite(lat))
        return Message{"坐标不是有限的数", "", MessageIcon::Critical, MessageButtons::Ok};
    L = lon * 3600.0;
    B = lat * 3600.0;
    return positionMessage(L, B);
}

// An ellipsoid the projection can use: a positive axis and a flattening from 0 up to 1.
constexpr const char *kUnusableEllipsoid = "椭球不能用：长半轴须为正数，扁率须在 0 与 1 之间";
bool usable(const gv_ellipsoid *e) {
    // Written so that NaN fails: every comparison with NaN is false, so a NaN axis or flattening
    // is unusable. A null e is unusable too.
    return e && std::isfinite(e->a) && e->a > 0 && std::isfinite(e->f) && e->f >= 0 && e->f < 1;
}

// The scale of a list and whether its old numbers can be given: k, or the failure.
gv_error listScale(int32_t denominator, uint32_t flags, int &k) {
    // k is written only on success, so a caller's k keeps its starting 0 after a refusal.
    const auto scale = scaleOf(denominator);
    if (!scale)
        return failed(GV_E_SCALE, kScaleChoices);
    // Old numbers at a large scale are refused once here for the whole list, before any walk or
    // cover is built.
    if ((flags & GV_OLD) && ScaleTable::isLarge(*scale))
        return failed(GV_E_NO_OLD, noOldNumberMessage().text);
    k = *scale;
    return GV_OK;
}

// Plane coordinates the inverse series cannot take back, with the reason: a northing beyond the
// pole (the meridian arc from the equator to 90°), or an easting more than 1,000 km from the
// central meridian, where the series no longer converge (a 6° zone reaches 334 km). An easting
// of millions of metres usually still carries its zone number in front, and is told so.
std::optional<std::string> outsideInverseDomain(const GaussKruegerProjection &projection, double x,
                                                double y) {
    constexpr double kLargestOffset = 1000000.0;
    // The arc to the pole is measured on the projection's own ellipsoid, so the northing limit
    // follows a and f.
    const double quarterMeridian = projection.meridianArc(kPi / 2, 90.0 * 3600.0);
    if (std::fabs(x) > quarterMeridian)
        return std::string("北坐标超出高斯-克吕格投影的范围（从赤道到极点）");
    // Centred on the 500,000 m false easting: any y from -500,000 to 1,500,000 passes.
    if (std::fabs(y - 500000.0) <= kLargestOffset)
        return std::nullopt;
    // An easting beyond that from 1,000,000 up to 100,000,000 is read as carrying a zone number;
    // for y = 38,500,000 the message names 38.
    if (y >= 1000000.0 && y < 100000000.0)
        return "东坐标超出高斯-克吕格投影的范围：前面的 " +
               std::to_string(static_cast<long long>(y / 1000000.0)) +
               " 像是带号，东坐标不带带号（自中央子午线起加 500 km）";
    return std::string("东坐标超出高斯-克吕格投影的范围（离中央子午线不超过 1000 km）");
}

// The projection's results: all finite, or the failure; angles from seconds to degrees.
gv_error projected(double a, double b, double gamma, double *outA, double *outB,
                   double *convergence, double scale, const char *failure) {
    // Any non-finite result is refused with the caller's text before anything is written, so the
    // outputs are untouched on failure. scale is 1.0 for forward metres and 3600.0 for inverse
    // seconds; the convergence is always seconds turned to degrees, and skipped when no pointer is
    // given.
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(gamma))
        return failed(GV_E_ANGLE, failure);
    *outA = a / scale;
    *outB = b / scale;
    if (convergence)
        *convergence = gamma / 3600.0;
    return succeeded();
}

// The new number of the sheet holding the point at scale k, or the failure.
gv_error locateOne(double lon, double lat, int k, bool window, std::string &number) {
    double L = 0, B = 0;
    if (auto m = pointInSeconds(lon, lat, L, B))
        return failed(GV_E_ANGLE, m->text);
    char buffer[ScaleTable::kLongestNumber];
    // pointOnSheetGrid decides on degrees before locateInto runs, and a zero length from either
    // means off the grid. The buffer holds the longest number of any scale, and number takes
    // exactly n characters, so no NUL is needed.
    const size_t n = pointOnSheetGrid(lon, lat)
                         ? locateInto(L, B, k, buffer, window ? EdgeRule::Window : EdgeRule::Exact)
                         : 0;
    if (n == 0)
        return failed(GV_E_ANGLE, "点在图幅网格之外");
    number.assign(buffer, n);
    return GV_OK;
}

// The old number of a sheet given by its new number, or the failure.
gv_error oldOf(const std::string &newNumber, int k, std::string &old) {
    // The large scales have no old numbers, so they are refused before ConvertTH, which works on
    // its own copy th and leaves newNumber as passed.
    if (ScaleTable::isLarge(k))
        return failed(GV_E_NO_OLD, noOldNumberMessage().text);
    std::string th = newNumber;
    if (auto m = ConvertTH(th, old))
        return failed(GV_E_SHEET, m->text);
    return GV_OK;
}

// Hands a sheet's new number to the caller as asked: as it is, or (GV_OLD) its old number.
gv_error answer(const std::string &newNumber, int k, uint32_t flags, char *out, size_t size) {
    // shown starts as the new number and is replaced only with GV_OLD, so a failed conversion
    // returns before anything reaches out; with GV_OLD at a large scale the answer is GV_E_NO_OLD
    // even when the new number would fit.
    std::string shown = newNumber;
    if (flags & GV_OLD)
        if (gv_error e = oldOf(newNumber, k, shown))
            return e;
    if (gv_error e = copyOut(shown, out, size))
        return e;
    return succeeded();
}

// A sheet as readSheet settles it: its new number, its old number (left empty at the large
// scales), the scale index k and the south-west corner in seconds. The other edges add the scale's
// spans to the corner, and all four are in degrees: L0 = 360000 with a longitude span of 21600
// gives west 100 and east 106.
struct ReadSheet {
    std::string newNumber, oldNumber;
    int k = 0;
    double L0 = 0, B0 = 0; // south-west corner, seconds
    double west() const { return L0 / 3600.0; }
    double south() const { return B0 / 3600.0; }
    double east() const { return (L0 + ScaleTable::lonSpan(k)) / 3600.0; }
    double north() const { return (B0 + ScaleTable::latSpan(k)) / 3600.0; }
};

// Any form of a sheet number the window or the command line reads, of the eleven scales.
gv_error readSheet(const char *text, ReadSheet &out) {
    // The null check of the number lives here, so gv_sheet_read, gv_parent, gv_contained,
    // gv_sheet_wkb and gv_index_row_of need not make it.
    if (!text)
        return nullArgument("number");
    std::string th = text;
    if (auto m = readAnySheet(th, out.newNumber, out.oldNumber))
        return failed(GV_E_SHEET, m->text);
    // The old number as the numbering writes it, whatever form was read.
    out.oldNumber.clear();
    // Large-scale numbers have no old form and keep oldNumber empty, so gv_sheet_read and
    // gv_index_row_of hand back an empty old number for them.
    if (!isLargeScaleNumber(out.newNumber)) {
        std::string n = out.newNumber;
        if (auto m = ConvertTH(n, out.oldNumber))
            return failed(GV_E_SHEET, m->text);
    }
    // The scale is looked up from the fourth character of the new number; a number of three
    // characters or fewer is looked up as '?'. When no index is found placeSheet is not run at
    // all.
    auto k = ScaleTable::indexOfAnyLetter(out.newNumber.size() > 3 ? out.newNumber[3] : '?');
    std::string place = out.newNumber;
    if (!k || !placeSheet(place, out.L0, out.B0))
        return failed(GV_E_SHEET, "图号无法定位：" + std::string(text));
    out.k = *k;
    return GV_OK;
}

} // namespace

// ---- lists ----

struct gv_list {
    // Virtual so that gv_list_free, which deletes through this base, destroys the GridList or
    // CoverList behind it together with its members.
    virtual ~gv_list() = default;
    virtual int64_t count() const = 0;
    // Fills the item; false at the end.
    virtual bool next(gv_item &item) = 0;
    // What ended the walk, when something did before the end.
    gv_error status = GV_OK;
};

namespace {

// The sheets of a walk (a rectangle or a sheet), formed one at a time from the walk's grid,
// each with its share inside the rectangle (seconds; none for a sheet's own sheets, which lie
// wholly inside it).
struct Rectangle {
    // Edges in seconds, as gv_region converts them, handed to shareInRectangle unchanged.
    double west, south, east, north;
};
// Items come in row-major order: m_next counts items, m_next / width picks the row and m_next %
// width the column, so with 4 columns item 9 is row 2, column 1.
class GridList : public gv_list {
public:
    GridList(const SheetWalk &walk, bool old, std::optional<Rectangle> rectangle = std::nullopt)
        : m_grid(walk), m_k(walk.k), m_old(old), m_rectangle(rectangle) {}
    int64_t count() const override { return m_grid.count(); }
    bool next(gv_item &item) override {
        // The end test comes first, so a grid of count 0 never divides by its column count.
        if (m_next >= m_grid.count())
            return false;
        const long long width = static_cast<long long>(m_grid.columns().size());
        const SheetGrid::Row &r = m_grid.rows()[static_cast<size_t>(m_next / width)];
        const SheetGrid::Column &c = m_grid.columns()[static_cast<size_t>(m_next % width)];
        ++m_next;
        char buffer[ScaleTable::kLongestNumber];
        m_number.assign(m_grid.newNumber(r, c, buffer));
        if (m_old) {
            std::string th = m_number;
            ConvertTH(th, m_number);
        }
        // item.number points into the member m_number, so the text stays valid only until the next
        // call to next or until the list is freed.
        item.number = m_number.c_str();
        item.west = c.L / 3600.0;
        item.south = r.B / 3600.0;
        item.east = (c.L + ScaleTable::lonSpan(m_k)) / 3600.0;
        item.north = (r.B + ScaleTable::latSpan(m_k)) / 3600.0;
        item.overlap = m_rectangle
                           ? geometry::shareInRectangle(c.L, r.B, ScaleTable::lonSpan(m_k),
                                                        ScaleTable::latSpan(m_k), m_rectangle->west,
                                                        m_rectangle->south, m_rectangle->east,
                                                        m_rectangle->north)
                           : 1.0;
        return true;
    }

private:
    SheetGrid m_grid;
    int m_k;
    bool m_old;
    std::optional<Rectangle> m_rectangle;
    long long m_next = 0;
    std::string m_number;
};

// The sheets covering an area, as the cover found them. A sheet number is a row's half and a
// column's half: each row's half is formed once, each column's once for the whole list.
class CoverList : public gv_list {
public:
    // One cache slot per column from firstColumn to lastColumn, clamped to 0 when the last is
    // below the first; columns 12 to 15 give 4 slots, and column 14 lives at index 2.
    CoverList(geometry::Cover cover, int k, bool old)
        : m_cover(std::move(cover)), m_k(k), m_old(old),
          m_columns(static_cast<size_t>(
              std::max<int64_t>(0, m_cover.lastColumn() - m_cover.firstColumn() + 1))) {}
    int64_t count() const override { return m_cover.count(); }
    bool next(gv_item &item) override {
        geometry::CoverSheet s;
        if (!m_cover.next(s))
            return false;
        // Only the latest row's part is kept and is formed again whenever the row differs from the
        // previous sheet's, so sheets grouped by row form each row's part once. m_rowKnown makes
        // the first sheet form it even when its row equals the starting 0.
        if (s.row != m_row || !m_rowKnown) {
            m_row = s.row;
            m_rowKnown = true;
            m_rowOk = rowPart(s.southSeconds, m_k, m_rowPart);
        }
        Column &c = m_columns[static_cast<size_t>(s.column - m_cover.firstColumn())];
        // A column's part is formed the first time the column is met and kept for the rest of the
        // list, together with whether forming it succeeded.
        if (!c.known) {
            c.known = true;
            c.ok = columnPart(s.westSeconds, m_k, true, c.part);
        }
        char buffer[ScaleTable::kLongestNumber];
        // A sheet whose row or column part could not be formed is still handed out, with the
        // number -1, so the items match count().
        if (m_rowOk && c.ok)
            m_number.assign(buffer, joinSheetNumber(m_rowPart, c.part, m_k, buffer));
        else
            m_number = "-1";
        if (m_old) {
            std::string th = m_number;
            ConvertTH(th, m_number);
        }
        item.number = m_number.c_str();
        // Bounds and share come from the cover itself, already in degrees, where GridList works
        // them out from seconds.
        item.west = s.west;
        item.south = s.south;
        item.east = s.east;
        item.north = s.north;
        item.overlap = s.overlap;
        return true;
    }

private:
    struct Column {
        // known marks a formed slot; ok says whether columnPart succeeded, and part is used only
        // when both hold.
        bool known = false, ok = false;
        char part[kColumnPart];
    };
    geometry::Cover m_cover;
    int m_k;
    bool m_old;
    std::vector<Column> m_columns;
    int64_t m_row = 0;
    bool m_rowKnown = false, m_rowOk = false;
    char m_rowPart[kRowPart];
    std::string m_number;
};

// The builder sets list and returns its code; on any failure, returned or thrown, a list it may
// already have made is deleted and null comes back. A caller thus gets either a list with GV_OK or
// null with the error, and error may be null.
template <class Make> gv_list *makeList(gv_error *error, Make make) noexcept {
    gv_list *list = nullptr;
    const gv_error e = guarded([&] { return make(list); });
    if (e != GV_OK) {
        delete list;
        list = nullptr;
    }
    if (error)
        *error = e;
    return list;
}

} // namespace

extern "C" {

const char *gv_version(void) {
    // The version compiled in; the #error above makes leaving it undefined a build failure.
    return GRIDVANE_VERSION;
}

const char *gv_last_message(void) {
    // Points into this thread's message: it stays valid until failed or succeeded next runs on the
    // same thread, so a caller that needs it longer keeps a copy.
    return t_message.c_str();
}

const char *gv_error_name(gv_error e) {
    switch (e) {
    case GV_OK:
        return "GV_OK";
    case GV_E_ANGLE:
        return "GV_E_ANGLE";
    case GV_E_SCALE:
        return "GV_E_SCALE";
    case GV_E_SHEET:
        return "GV_E_SHEET";
    case GV_E_NO_OLD:
        return "GV_E_NO_OLD";
    case GV_E_BUFFER:
        return "GV_E_BUFFER";
    case GV_E_ARGUMENT:
        return "GV_E_ARGUMENT";
    case GV_E_GEOMETRY:
        return "GV_E_GEOMETRY";
    case GV_E_MEMORY:
        return "GV_E_MEMORY";
    case GV_E_SELF_INTERSECTION:
        return "GV_E_SELF_INTERSECTION";
    case GV_E_OUTSIDE_GRID:
        return "GV_E_OUTSIDE_GRID";
    case GV_E_NULL:
        return "GV_E_NULL";
    case GV_E_FLAGS:
        return "GV_E_FLAGS";
    case GV_E_ELLIPSOID:
        return "GV_E_ELLIPSOID";
    case GV_E_INTERNAL:
        return "GV_E_INTERNAL";
    case GV_E_INTERRUPTED:
        return "GV_E_INTERRUPTED";
    }
    // A value outside the enumeration falls out of the switch and gets this name.
    return "GV_E_UNKNOWN";
}

gv_error gv_locate(double lon, double lat, int32_t denominator, uint32_t flags, char *number,
                   size_t size) {
    return guarded([&] {
        // The output pointer and the flags are refused before the scale; only GV_OLD and
        // GV_WINDOW_RULE are accepted.
        if (gv_error e = checkCall({{number, "number"}}, flags, GV_OLD | GV_WINDOW_RULE))
            return e;
        const auto k = scaleOf(denominator);
        if (!k)
            return failed(GV_E_SCALE, kScaleChoices);
        std::string n;
        // The window rule passes on as a bool; the old form, if asked, is made afterwards by
        // answer from the new number.
        if (gv_error e = locateOne(lon, lat, *k, flags & GV_WINDOW_RULE, n))
            return e;
        return answer(n, *k, flags, number, size);
    });
}

gv_error gv_locate_many(size_t n, const double *lon, const double *lat, int32_t denominator,
                        uint32_t flags, char *numbers, size_t stride, gv_error *errors) {
    return guarded([&] {
        // With n = 0 the arrays may be null: nothing is read or written, and only the flags and
        // scale are checked.
        if (n > 0)
            if (gv_error e = checkCall({{lon, "lon"}, {lat, "lat"}, {numbers, "numbers"}}))
                return e;
        if (gv_error e = checkCall({}, flags, GV_OLD | GV_WINDOW_RULE))
            return e;
        const auto k = scaleOf(denominator);
        if (!k)
            return failed(GV_E_SCALE, kScaleChoices);
        // The least stride that can hold an answer: the new number's length plus its NUL (11 for a
        // 10-character number), but only 1 with GV_OLD, since old numbers vary in length and each
        // is measured against stride on its own.
        const size_t needed = (flags & GV_OLD) ? 1 : static_cast<size_t>(
                                                         ScaleTable::numberLength(*k) + 1);
        if (n > 0 && stride < needed)
            return failed(GV_E_BUFFER, "输出缓冲区太小");
        // The last slot must be addressable: n strides that overflow the address space describe
        // no buffer the caller could own.
        if (n > 0 && !fitsInMemory(numbers, n, stride))
            return failed(GV_E_ARGUMENT, "n 个间隔为 stride 的位置超出地址空间");
        const EdgeRule rule = (flags & GV_WINDOW_RULE) ? EdgeRule::Window : EdgeRule::Exact;
        const size_t newLength = static_cast<size_t>(ScaleTable::numberLength(*k));
        gv_error first = GV_OK;
        std::string firstMessage, old, th;
        // A point's failure: its slot emptied, its error kept, the first one's message kept.
        auto refuse = [&](size_t i, gv_error e, std::string_view message) {
            // The slot gets an empty string so no stale text is read from it; errors may be null,
            // and only the first failure's code and message become the call's result.
            numbers[i * stride] = '\0';
            if (errors)
                errors[i] = e;
            if (first == GV_OK) {
                first = e;
                firstMessage = message;
            }
        };
        // Points are independent: a failure empties that slot and the loop goes on, so every good
        // point is still written.
        for (size_t i = 0; i < n; ++i) {
            char *out = numbers + i * stride;
            // Seconds, and the usual point within range taken at once; anything else (NaN, an
            // infinity, beyond ±180° or ±90°) goes through the full check for its message.
            double L = lon[i] * 3600.0, B = lat[i] * 3600.0;
            // The new number is formed here first: with GV_OLD the caller's slot may be smaller
            // than the new number, and nothing is written to it until the answer is known to fit.
            char formed[ScaleTable::kLongestNumber];
            if (!(std::fabs(L) <= 180.0 * 3600.0 && std::fabs(B) <= 90.0 * 3600.0)) {
                // A point that fails the quick test but passes pointInSeconds is not dropped: it
                // goes on to the grid test with the L and B that pointInSeconds wrote.
                if (auto refused = pointInSeconds(lon[i], lat[i], L, B)) {
                    refuse(i, GV_E_ANGLE, refused->text);
                    continue;
                }
            }
            // locateInto runs only for points pointOnSheetGrid accepts, and a zero length from it
            // is treated like a point off the grid.
            const size_t length =
                pointOnSheetGrid(lon[i], lat[i]) ? locateInto(L, B, *k, formed, rule) : 0;
            if (length == 0) {
                refuse(i, GV_E_ANGLE, "点在图幅网格之外");
                continue;
            }
            // The NUL goes at length, which equals newLength for every number of the scale, so
            // both the copy and the NUL fit the stride checked before the loop.
            if (!(flags & GV_OLD)) {
                // Every new number of a scale has its length: a copy of known size.
                if (newLength == 10)
                    std::memcpy(out, formed, 10);
                else
                    std::memcpy(out, formed, length);
                out[length] = '\0';
            } else {
                th.assign(formed, length);
                // Refused per point after the grid test, so a point off the grid still reports
                // GV_E_ANGLE rather than GV_E_NO_OLD.
                if (ScaleTable::isLarge(*k)) {
                    refuse(i, GV_E_NO_OLD, noOldNumberMessage().text);
                    continue;
                }
                if (auto m = ConvertTH(th, old)) {
                    refuse(i, GV_E_SHEET, m->text);
                    continue;
                }
                // The old number's length varies, so its fit is tested here; a slot too small is
                // emptied and only that point fails.
                if (old.size() + 1 > stride) {
                    refuse(i, GV_E_BUFFER, "输出缓冲区太小");
                    continue;
                }
                std::memcpy(out, old.data(), old.size());
                out[old.size()] = '\0';
            }
            if (errors)
                errors[i] = GV_OK;
        }
        // The call returns the first point's failure even when later points succeeded; errors
        // tells them apart.
        if (first != GV_OK)
            return failed(first, firstMessage);
        return succeeded();
    });
}

gv_error gv_sheet_read(const char *text, gv_sheet *sheet) {
    return guarded([&] {
        if (gv_error e = checkCall({{sheet, "sheet"}}))
            return e;
        ReadSheet s;
        if (gv_error e = readSheet(text, s))
            return e;
        // Built in a local and copied to *sheet only at the end, so the caller's struct is left as
        // it was when any step fails.
        gv_sheet out{};
        std::memcpy(out.number, s.newNumber.c_str(), s.newNumber.size() + 1);
        // A too-long old number fails the whole read as GV_E_SHEET rather than being cut.
        if (s.oldNumber.size() + 1 > sizeof out.old_number)
            return failed(GV_E_SHEET, "旧图号太长");
        std::memcpy(out.old_number, s.oldNumber.c_str(), s.oldNumber.size() + 1);
        out.denominator = ScaleTable::denominator(s.k);
        out.west = s.west();
        out.south = s.south();
        out.east = s.east();
        out.north = s.north();
        *sheet = out;
        return succeeded();
    });
}

gv_error gv_convert(const char *number, char *out, size_t size) {
    return guarded([&] {
        if (gv_error e = checkCall({{number, "number"}, {out, "out"}}))
            return e;
        // A large-scale number is first read in full so that a malformed one gets its own
        // GV_E_SHEET message; a well-formed one is refused with GV_E_NO_OLD.
        if (isLargeScaleNumber(number)) {
            std::string th = number;
            SheetFields fields;
            if (auto m = readLargeScaleNumber(th, fields))
                return failed(GV_E_SHEET, m->text);
            return failed(GV_E_NO_OLD, noOldNumberMessage().text);
        }
        std::string th = number, result;
        if (auto m = ConvertTH(th, result))
            return failed(GV_E_SHEET, m->text);
        // Only ConvertTH's result reaches out, and only if it fits with its NUL.
        if (gv_error e = copyOut(result, out, size))
            return e;
        return succeeded();
    });
}

gv_error gv_index_row_of(const char *number, double overlap, gv_index_row *row) {
    return guarded([&] {
        if (gv_error e = checkCall({{number, "number"}, {row, "row"}}))
            return e;
        // Written so NaN fails: a NaN overlap is not between 0 and 1 and is refused.
        if (!(overlap >= 0.0 && overlap <= 1.0))
            return failed(GV_E_ARGUMENT, "overlap 必须在 0 到 1 之间");
        ReadSheet s;
        if (gv_error e = readSheet(number, s))
            return e;
        gv_index_row r{};
        // Each text field is filled through snprintf, which cuts a longer text to the field and
        // always ends it with a NUL.
        std::snprintf(r.number, sizeof r.number, "%s", s.newNumber.c_str());
        std::snprintf(r.old_number, sizeof r.old_number, "%s", s.oldNumber.c_str());
        r.scale = ScaleTable::denominator(s.k);
        r.west = s.west();
        r.south = s.south();
        r.east = s.east();
        r.north = s.north();
        r.row = formats::sheetRowInMap(s.newNumber);
        r.col = formats::sheetColumnInMap(s.newNumber);
        // map1m is the first three characters of the new number.
        std::snprintf(r.map1m, sizeof r.map1m, "%s", s.newNumber.substr(0, 3).c_str());
        r.zone6 = formats::zone6Of(r.west, r.east);
        r.zone3 = formats::zone3Of(r.west, r.east);
        // The share is settled first, and the relation is taken from the settled value rather than
        // the one given.
        r.overlap = geometry::settledShare(overlap);
        std::snprintf(r.relation, sizeof r.relation, "%s", formats::relationOf(r.overlap));
        *row = r;
        return succeeded();
    });
}

gv_error gv_sheet_wkb(const char *number, int32_t points_per_edge, void *out, size_t size,
                      size_t *length) {
    return guarded([&] {
        if (gv_error e = checkCall({{number, "number"}}))
            return e;
        // Only an upper bound is checked; a count below 2, including 0 or a negative one, is used
        // as 2 when the ring is built.
        if (points_per_edge > 100000)
            return failed(GV_E_ARGUMENT, "points_per_edge 不能超过 100000");
        ReadSheet s;
        if (gv_error e = readSheet(number, s))
            return e;
        std::vector<unsigned char> wkb;
        formats::appendWkbPolygon(wkb, formats::boxRing(s.west(), s.south(), s.east(), s.north(),
                                                        std::max<int32_t>(points_per_edge, 2)));
        // length is set before the buffer test, so a caller can pass a null out to learn the size
        // and call again with a buffer that large.
        if (length)
            *length = wkb.size();
        if (!out || size < wkb.size())
            return failed(GV_E_BUFFER, "输出缓冲区太小");
        std::memcpy(out, wkb.data(), wkb.size());
        return succeeded();
    });
}

const char *gv_index_column(size_t i) {
    // Null past the last column, so a loop over i stops at the first null, as the Python module's
    // index_columns does.
    return i < formats::kIndexColumnCount ? formats::kIndexColumns[i] : nullptr;
}

int32_t gv_scale_at(size_t i) {
    // Position i gives the scale at index i + 1; 0 past the end stops a caller's loop.
    return i < static_cast<size_t>(ScaleTable::kAllScales)
               ? ScaleTable::denominator(static_cast<int>(i) + 1)
               : 0;
}

gv_error gv_scale_parse(const char *text, int32_t *denominator) {
    return guarded([&] {
        if (gv_error e = checkCall({{text, "text"}, {denominator, "denominator"}}))
            return e;
        // denominator is written only when the name is known.
        const auto k = ScaleTable::indexOfName(text);
        if (!k)
            return failed(GV_E_SCALE, kScaleChoices);
        *denominator = ScaleTable::denominator(*k);
        return succeeded();
    });
}

const char *gv_scale_name(int32_t denominator) {
    const auto k = scaleOf(denominator);
    // An unknown denominator gives an empty string rather than null.
    return k ? ScaleTable::shortName(*k) : "";
}

gv_error gv_cover_mode(const char *name, uint32_t *flags) {
    return guarded([&] {
        if (gv_error e = checkCall({{name, "name"}, {flags, "flags"}}))
            return e;
        // Names are compared without regard to ASCII case, so WITHIN matches within; centre and
        // center both give GV_COVER_CENTRE, and intersects gives no flag.
        auto is = [name](std::string_view mode) { return utf8::sameIgnoringAsciiCase(name, mode); };
        if (is("intersects"))
            *flags = 0;
        else if (is("within"))
            *flags = GV_COVER_WITHIN;
        else if (is("centre") || is("center"))
            *flags = GV_COVER_CENTRE;
        else
            return failed(GV_E_ARGUMENT, "mode 只能是 intersects、within 或 centre：" +
                                             std::string(name));
        return succeeded();
    });
}

gv_error gv_column_name(int32_t denominator, uint32_t flags, char *out, size_t size) {
    return guarded([&] {
        if (gv_error e = checkCall({{out, "out"}}, flags, GV_OLD | GV_SHORT_NAME))
            return e;
        int k = 0;
        // The scale goes through listScale so that GV_OLD at a large scale is refused as it is for
        // lists.
        if (gv_error e = listScale(denominator, flags, k))
            return e;
        if (gv_error e = copyOut(formats::numberColumnName(denominator, flags & GV_OLD,
                                                           flags & GV_SHORT_NAME),
                                 out, size))
            return e;
        return succeeded();
    });
}

gv_error gv_parent(const char *number, int32_t denominator, uint32_t flags, char *out,
                   size_t size) {
    return guarded([&] {
        if (gv_error e = checkCall({{out, "out"}}, flags, GV_OLD))
            return e;
        ReadSheet s;
        // The number is read before the scale is checked, so a bad number reports GV_E_SHEET even
        // when the scale is bad too.
        if (gv_error e = readSheet(number, s))
            return e;
        const auto k = scaleOf(denominator);
        if (!k)
            return failed(GV_E_SCALE, kScaleChoices);
        // A target index above the sheet's own is refused; with an equal index the centre lies in
        // the sheet itself, and its own number comes back.
        if (*k > s.k)
            return failed(GV_E_SCALE, "上级图幅的比例尺不能大于本图幅的比例尺");
        // The sheets nest: the one holding the sheet's centre holds the whole sheet.
        const double cL = s.L0 + ScaleTable::lonSpan(s.k) / 2,
                     cB = s.B0 + ScaleTable::latSpan(s.k) / 2;
        char buffer[ScaleTable::kLongestNumber];
        // The exact edge rule serves because the centre lies inside the sheet, away from its
        // edges.
        const size_t n = locateInto(cL, cB, *k, buffer, EdgeRule::Exact);
        if (n == 0)
            return failed(GV_E_SHEET, "图号无法定位：" + std::string(number));
        return answer(std::string(buffer, n), *k, flags, out, size);
    });
}

gv_error gv_neighbours(const char *number, uint32_t flags, char *out, size_t stride) {
    return guarded([&] {
        if (gv_error e = checkCall({{number, "number"}, {out, "out"}}, flags, GV_OLD))
            return e;
        // With GV_OLD a large-scale number is refused at once, before the buffer or the neighbours
        // are looked at.
        if ((flags & GV_OLD) && isLargeScaleNumber(number))
            return failed(GV_E_NO_OLD, noOldNumberMessage().text);
        // Each of the 8 slots must take the longest number of the form asked: GV_NUMBER_SIZE for
        // new numbers, GV_OLD_NUMBER_SIZE for old.
        if (stride < ((flags & GV_OLD) ? GV_OLD_NUMBER_SIZE : GV_NUMBER_SIZE))
            return failed(GV_E_BUFFER, "输出缓冲区太小");
        // All 8 slots must lie within the address space before any is written.
        if (!fitsInMemory(out, 8, stride))
            return failed(GV_E_ARGUMENT, "8 个间隔为 stride 的位置超出地址空间");
        Neighbours nb;
        if (auto m = neighbourCells(number, !(flags & GV_OLD), nb, true))
            return failed(GV_E_SHEET, m->text);
        // nw n ne w e sw s se; "" where there is no sheet.
        const NeighbourCell order[8] = {NW, N, NE, W, E, SW, S, SE};
        // Slots are written in order and a copy that does not fit returns at once, leaving later
        // slots unwritten; -1 marks no sheet and is written as an empty string.
        for (int i = 0; i < 8; ++i) {
            const std::string &cell = nb.cells[static_cast<size_t>(order[i])];
            if (gv_error e = copyOut(cell == "-1" ? std::string() : cell,
                                     out + static_cast<size_t>(i) * stride, stride))
                return e;
        }
        return succeeded();
    });
}

gv_list *gv_region(double west, double south, double east, double north, int32_t denominator,
                   uint32_t flags, gv_error *error) {
    return makeList(error, [&](gv_list *&list) {
        if (gv_error e = checkCall({}, flags, GV_OLD))
            return e;
        int k = 0;
        if (gv_error e = listScale(denominator, flags, k))
            return e;
        // Each edge must be finite before any conversion or grid check.
        for (double v : {west, south, east, north})
            if (!std::isfinite(v))
                return failed(GV_E_ANGLE, "坐标不是有限的数");
        // Edges become seconds once, and the same values go to the grid check, the walk and the
        // rectangle for shares: west 100.5 becomes 361800.
        const double ldL = west * 3600.0, ldB = south * 3600.0, ruL = east * 3600.0,
                     ruB = north * 3600.0;
        if (auto m = checkRegionOnGrid(ldL, ldB, ruL, ruB))
            return failed(GV_E_ANGLE, m->text);
        list = new GridList(regionWalk(ldL, ldB, ruL, ruB, k), flags & GV_OLD,
                            Rectangle{ldL, ldB, ruL, ruB});
        return succeeded();
    });
}

gv_list *gv_contained(const char *number, int32_t denominator, uint32_t flags, gv_error *error) {
    return makeList(error, [&](gv_list *&list) {
        if (gv_error e = checkCall({}, flags, GV_OLD))
            return e;
        ReadSheet s;
        if (gv_error e = readSheet(number, s))
            return e;
        int k = 0;
        if (gv_error e = listScale(denominator, flags, k))
            return e;
        // An empty walk is reported as GV_E_SHEET with the number's text.
        auto walk = containedWalk(s.newNumber, k);
        if (!walk)
            return failed(GV_E_SHEET, "图号无法定位：" + std::string(number));
        list = new GridList(*walk, flags & GV_OLD);
        return succeeded();
    });
}

namespace {
// An area as the cover takes it: read (WKB, or WKT with GV_WKT), checked, and on the grid; each
// refusal of its kind.
gv_error readArea(const void *geometry, size_t size, uint32_t flags, geometry::Area &area) {
    // A null geometry is read as empty bytes whatever size says; the callers refuse a null pointer
    // with a nonzero size before this.
    const std::string_view bytes(static_cast<const char *>(geometry), geometry ? size : 0);
    // An empty reason means success at each stage: reading, then checkArea, which also says
    // whether edges cross so that case gets GV_E_SELF_INTERSECTION.
    std::string why = (flags & GV_WKT) ? geometry::readWkt(bytes, area)
                                       : geometry::readWkb(bytes, area);
    bool edgesCross = false;
    if (why.empty())
        why = geometry::checkArea(area, &edgesCross);
    if (!why.empty())
        return failed(edgesCross ? GV_E_SELF_INTERSECTION : GV_E_GEOMETRY, why);
    // An empty area passes without the grid test.
    if (!area.empty() && !boxOnSheetGrid(area.minX, area.minY, area.maxX, area.maxY))
        return failed(GV_E_OUTSIDE_GRID, std::string("区域超出图幅网格（") + kGridText + "）");
    return GV_OK;
}
} // namespace

gv_error gv_area_check(const void *geometry, size_t size, uint32_t flags) {
    return guarded([&] {
        // A zero size allows a null geometry; the area read here is dropped on return, so this
        // only checks.
        if (size > 0)
            if (gv_error e = checkCall({{geometry, "geometry"}}))
                return e;
        if (gv_error e = checkCall({}, flags, GV_WKT))
            return e;
        geometry::Area area;
        if (gv_error e = readArea(geometry, size, flags, area))
            return e;
        return succeeded();
    });
}

namespace {
// The checks of a cover's own arguments, then the cover of an area already read.
gv_error coverArguments(uint32_t flags, uint32_t allowed, double min_overlap, int32_t denominator,
                        int &k) {
    if (gv_error e = checkCall({}, flags, allowed))
        return e;
    // The two modes exclude each other; neither flag means the intersecting mode.
    if ((flags & GV_COVER_WITHIN) && (flags & GV_COVER_CENTRE))
        return failed(GV_E_FLAGS, "GV_COVER_WITHIN 与 GV_COVER_CENTRE 不能同时使用");
    // Written so that NaN fails the range test.
    if (!(min_overlap >= 0.0 && min_overlap <= 1.0))
        return failed(GV_E_ARGUMENT, "min_overlap 必须在 0 到 1 之间");
    // The scale is checked last, so a flag or overlap error is reported before a scale error.
    return listScale(denominator, flags, k);
}

gv_list *coverOf(const geometry::Area &area, int k, uint32_t flags, double min_overlap) {
    // Flag 0, the intersects of gv_cover_mode, maps to Meets.
    geometry::CoverMode mode = (flags & GV_COVER_WITHIN)   ? geometry::CoverMode::Within
                               : (flags & GV_COVER_CENTRE) ? geometry::CoverMode::Centre
                                                           : geometry::CoverMode::Meets;
    // The cover works in degrees, so the scale's spans are divided from seconds by 3600.
    geometry::Cover cover(area, ScaleTable::lonSpan(k) / 3600.0, ScaleTable::latSpan(k) / 3600.0,
                          mode, min_overlap);
    return new CoverList(std::move(cover), k, flags & GV_OLD);
}
} // namespace

// A read and checked area kept so that one area can be covered at several scales or modes without
// reading it again; freed by gv_area_free.
struct gv_area {
    geometry::Area area;
};

gv_area *gv_area_read(const void *geometry, size_t size, uint32_t flags, gv_error *error) {
    gv_area *out = nullptr;
    gv_error e = guarded([&] {
        if (size > 0)
            if (gv_error err = checkCall({{geometry, "geometry"}}))
                return err;
        if (gv_error err = checkCall({}, flags, GV_WKT))
            return err;
        // The area is owned by a unique_ptr until every check passes, so a failure or exception
        // frees it; only then is it released into out, and a failed call returns null.
        auto read = std::make_unique<gv_area>();
        if (gv_error err = readArea(geometry, size, flags, read->area))
            return err;
        out = read.release();
        return succeeded();
    });
    if (error)
        *error = e;
    return out;
}

gv_list *gv_cover_area(const gv_area *area, int32_t denominator, uint32_t flags,
                       double min_overlap, gv_error *error) {
    return makeList(error, [&](gv_list *&list) {
        if (gv_error e = checkCall({{area, "area"}}))
            return e;
        int k = 0;
        // GV_WKT is not allowed here: the area has already been read.
        if (gv_error e = coverArguments(flags, GV_OLD | GV_COVER_WITHIN | GV_COVER_CENTRE,
                                        min_overlap, denominator, k))
            return e;
        list = coverOf(area->area, k, flags, min_overlap);
        return succeeded();
    });
}

void gv_area_free(gv_area *area) {
    delete area;
}

gv_list *gv_cover(const void *geometry, size_t size, int32_t denominator, uint32_t flags,
                  double min_overlap, gv_error *error) {
    return makeList(error, [&](gv_list *&list) {
        if (size > 0)
            if (gv_error e = checkCall({{geometry, "geometry"}}))
                return e;
        int k = 0;
        // Arguments are checked before the geometry is read, so a bad scale or flag costs no
        // parsing.
        if (gv_error e =
                coverArguments(flags, GV_OLD | GV_WKT | GV_COVER_WITHIN | GV_COVER_CENTRE,
                               min_overlap, denominator, k))
            return e;
        geometry::Area area;
        if (gv_error e = readArea(geometry, size, flags, area))
            return e;
        list = coverOf(area, k, flags, min_overlap);
        return succeeded();
    });
}

int64_t gv_list_count(const gv_list *list) {
    // A null list counts 0. The count is known before the first item, which lets the Python module
    // refuse a list that is too long before reading it.
    return list ? list->count() : 0;
}

int gv_list_next(gv_list *list, gv_item *item) {
    if (!list)
        return 0;
    // A null item ends the walk for good: it is recorded as the list's status, as a later failure
    // would be.
    if (!item) {
        list->status = nullArgument("item");
        return 0;
    }
    if (list->status != GV_OK)
        return 0; // a walk that failed stays ended
    // Exceptions from next are kept in status with their message instead of crossing into C; the
    // return is 0 either way, so a caller tells the end from a failure only through
    // gv_list_status.
    try {
        return list->next(*item) ? 1 : 0;
    } catch (const std::bad_alloc &) {
        list->status = failed(GV_E_MEMORY, "内存不足");
    } catch (...) {
        list->status = failed(GV_E_INTERNAL, "内部错误");
    }
    return 0;
}

gv_error gv_list_status(const gv_list *list) {
    // GV_OK after a walk that reached its end; a null list reports GV_E_NULL without setting a
    // message.
    return list ? list->status : GV_E_NULL;
}

void gv_list_free(gv_list *list) {
    // Deletes through the virtual destructor; call once per list handed out, and a null list is
    // accepted as delete accepts it.
    delete list;
}

void gv_set_interrupt_check(gv_interrupt_check check, void *data) {
    // The check and its data go on as one pair; the Python module passes null to take its check
    // down again.
    setInterruptHandler(InterruptHandler{check, data});
}

gv_error gv_ellipsoid_find(const char *name, gv_ellipsoid *e) {
    return guarded([&] {
        if (gv_error err = checkCall({{name, "name"}, {e, "e"}}))
            return err;
        const std::optional<int> at = EllipsoidTable::findAny(name);
        // The user-defined entry is refused like an unknown name.
        if (!at || *at == EllipsoidTable::kUserDefined)
            return failed(GV_E_ELLIPSOID, "没有这个椭球：" + std::string(name));
        const EllipsoidEntry &entry = EllipsoidTable::at(*at);
        // e is written only after the lookup succeeds.
        e->a = entry.a;
        e->f = entry.flattening();
        return succeeded();
    });
}

gv_error gv_params_json(const char *number, const char *ellipsoid, uint32_t flags, char *out,
                        size_t size) {
    return guarded([&] {
        if (gv_error e = checkCall({{number, "number"}, {out, "out"}}, flags, GV_OLD))
            return e;
        // A null ellipsoid means CGCS2000, whereas a null number or out is refused.
        const char *name = ellipsoid ? ellipsoid : "CGCS2000";
        const std::optional<int> at = EllipsoidTable::findAny(name);
        if (!at || *at == EllipsoidTable::kUserDefined)
            return failed(GV_E_ELLIPSOID, "没有这个椭球：" + std::string(name));
        const EllipsoidEntry &entry = EllipsoidTable::at(*at);
        double a = 0, f = 0;
        // The axis and flattening are taken as valuesAsShown gives them and go with the entry's
        // proper name into the parameters.
        EllipsoidTable::valuesAsShown(entry, a, f);
        // The old-number refusal comes after the ellipsoid lookup, so an unknown ellipsoid is
        // reported first.
        if ((flags & GV_OLD) && isLargeScaleNumber(number))
            return failed(GV_E_NO_OLD, noOldNumberMessage().text);
        SheetGeometry g;
        if (auto m = computeSheetParameters(number, !(flags & GV_OLD),
                                            EllipsoidTable::properName(*at), a, f, g, true))
            return failed(GV_E_SHEET, m->text);
        // The JSON is built whole and then copied, so a buffer too small gives GV_E_BUFFER and
        // writes nothing.
        if (gv_error e = copyOut(formats::parameterJson(g), out, size))
            return e;
        return succeeded();
    });
}

gv_error gv_gk_forward(const gv_ellipsoid *e, double central_meridian, double lon, double lat,
                       double *x, double *y, double *convergence) {
    return guarded([&] {
        if (gv_error err = checkCall({{e, "e"}, {x, "x"}, {y, "y"}}))
            return err;
        if (!usable(e))
            return failed(GV_E_ELLIPSOID, kUnusableEllipsoid);
        double L = 0, B = 0;
        if (auto m = pointInSeconds(lon, lat, L, B))
            return failed(GV_E_ANGLE, m->text);
        // The central meridian is in degrees and must lie within ±180; NaN fails the second test
        // too.
        if (!std::isfinite(central_meridian) || !(std::fabs(central_meridian) <= 180.0))
            return failed(GV_E_ANGLE, "中央子午线错误");
        // NaN starting values make projected refuse any result the projection leaves unset.
        double rx = NAN, ry = NAN, gamma = NAN;
        // The projection takes seconds for L, B and the central meridian and gives metres, which
        // projected passes through with scale 1.
        GaussKruegerProjection(e->a, e->f).forward(L, B, central_meridian * 3600.0, rx, ry, gamma);
        return projected(rx, ry, gamma, x, y, convergence, 1.0, "无法投影这个点");
    });
}

gv_error gv_gk_inverse(const gv_ellipsoid *e, double central_meridian, double x, double y,
                       double *lon, double *lat, double *convergence) {
    return guarded([&] {
        if (gv_error err = checkCall({{e, "e"}, {lon, "lon"}, {lat, "lat"}}))
            return err;
        if (!usable(e))
            return failed(GV_E_ELLIPSOID, kUnusableEllipsoid);
        // Any non-finite input, or a meridian beyond ±180, gets the one message for coordinates
        // that are not finite.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(central_meridian) ||
            !(std::fabs(central_meridian) <= 180.0))
            return failed(GV_E_ANGLE, "坐标不是有限的数");
        const GaussKruegerProjection projection(e->a, e->f);
        // The domain is checked before the series runs, so eastings and northings it cannot take
        // back get their own reason.
        if (auto why = outsideInverseDomain(projection, x, y))
            return failed(GV_E_ANGLE, *why);
        double L = NAN, B = NAN, gamma = NAN;
        projection.inverse(x, y, central_meridian * 3600.0, L, B, gamma);
        // A finite latitude beyond ±90° in seconds is refused here; a non-finite one is left to
        // projected, with the same message.
        if (std::isfinite(B) && std::fabs(B) > 90.0 * 3600.0)
            return failed(GV_E_ANGLE, "无法反算这个点");
        return projected(L, B, gamma, lon, lat, convergence, 3600.0, "无法反算这个点");
    });
}

} // extern "C"
