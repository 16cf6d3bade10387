#include "geometry/area.h"

#include "support/interrupt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <set>
#include <unordered_map>

namespace gridvane::geometry {

namespace {

// ---- WKB ----

class WkbReader {
public:
    explicit WkbReader(std::string_view bytes) : m_bytes(bytes) {}

    bool byteOrder() {
        uint8_t b;
        if (!take(&b, 1) || b > 1)
            return false;
        m_little = b == 1;
        return true;
    }
    bool u32(uint32_t &v) {
        unsigned char b[4];
        if (!take(b, 4))
            return false;
        v = m_little ? (uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                        uint32_t(b[3]) << 24)
                     : (uint32_t(b[3]) | uint32_t(b[2]) << 8 | uint32_t(b[1]) << 16 |
                        uint32_t(b[0]) << 24);
        return true;
    }
    bool f64(double &v) {
        unsigned char b[8];
        if (!take(b, 8))
            return false;
        uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u |= uint64_t(b[m_little ? i : 7 - i]) << (8 * i);
        std::memcpy(&v, &u, 8);
        return true;
    }
    size_t left() const { return m_bytes.size() - m_at; }
    bool little() const { return m_little; }

private:
    bool take(void *out, size_t n) {
        if (left() < n)
            return false;
        std::memcpy(out, m_bytes.data() + m_at, n);
        m_at += n;
        return true;
    }
    std::string_view m_bytes;
    size_t m_at = 0;
    bool m_little = true;
};

enum class Kind { Polygon = 3, MultiPolygon = 6 };

// A geometry header: the type (polygon or multipolygon) and the coordinates per point.
std::string wkbHeader(WkbReader &r, uint32_t &type, int &dimensions) {
    if (!r.byteOrder())
        return "WKB 的字节序标记错误";
    uint32_t raw;
    if (!r.u32(raw))
        return "WKB 不完整";
    bool z = raw & 0x80000000u, m = raw & 0x40000000u;
    const bool srid = raw & 0x20000000u;
    raw &= 0x0FFFFFFFu;
    // ISO: 1000s add Z, 2000s M, 3000s both.
    const uint32_t iso = raw / 1000;
    if (iso > 3)
        return "WKB 的几何类型错误";
    z = z || iso == 1 || iso == 3;
    m = m || iso == 2 || iso == 3;
    type = raw % 1000;
    dimensions = 2 + (z ? 1 : 0) + (m ? 1 : 0);
    if (srid) {
        uint32_t ignored;
        if (!r.u32(ignored))
            return "WKB 不完整";
    }
    return std::string();
}

std::string wkbPolygonBody(WkbReader &r, int dimensions, Polygon &p) {
    uint32_t rings;
    if (!r.u32(rings))
        return "WKB 不完整";
    if (rings > r.left() / 4)
        return "WKB 的环数与长度不符";
    for (uint32_t i = 0; i < rings; ++i) {
        uint32_t points;
        if (!r.u32(points))
            return "WKB 不完整";
        if (points > r.left() / (8 * static_cast<size_t>(dimensions)))
            return "WKB 的点数与长度不符";
        Ring ring;
        ring.reserve(points);
        for (uint32_t j = 0; j < points; ++j) {
            double v[4];
            for (int d = 0; d < dimensions; ++d)
                if (!r.f64(v[d]))
                    return "WKB 不完整";
            ring.push_back(Point{v[0], v[1]});
        }
        p.rings.push_back(std::move(ring));
    }
    return std::string();
}

// ---- WKT ----

class WktReader {
public:
    explicit WktReader(std::string_view text) : m_text(text) {}
    void blanks() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                        m_text[m_at] == '\r' || m_text[m_at] == '\n'))
            ++m_at;
    }
    // The next word, upper-cased ("" when none).
    std::string word() {
        blanks();
        std::string w;
        while (m_at < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[m_at])))
            w.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(m_text[m_at++]))));
        return w;
    }
    bool peekWord() {
        blanks();
        return m_at < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[m_at]));
    }
    bool is(char c) {
        blanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool number(double &v) {
        blanks();
        const char *begin = m_text.data() + m_at, *end = m_text.data() + m_text.size();
        if (begin < end && *begin == '+')
            ++begin;
        auto [p, ec] = std::from_chars(begin, end, v);
        if (ec != std::errc())
            return false;
        m_at = static_cast<size_t>(p - m_text.data());
        return true;
    }
    bool atEnd() {
        blanks();
        return m_at == m_text.size();
    }

private:
    std::string_view m_text;
    size_t m_at = 0;
};

// "(item, item, ...)": each item read by `item`; "" or the reason.
template <class Item> std::string wktList(WktReader &r, Item item) {
    if (!r.is('('))
        return "WKT 缺少“(”";
    do {
        if (auto why = item(); !why.empty())
            return why;
    } while (r.is(','));
    if (!r.is(')'))
        return "WKT 缺少“)”";
    return std::string();
}

std::string wktRing(WktReader &r, int dimensions, Ring &ring) {
    return wktList(r, [&] {
        double v[4];
        for (int d = 0; d < dimensions; ++d)
            if (!r.number(v[d]))
                return std::string("WKT 的坐标不是数");
        ring.push_back(Point{v[0], v[1]});
        return std::string();
    });
}

std::string wktPolygon(WktReader &r, int dimensions, Polygon &p) {
    return wktList(r, [&] {
        Ring ring;
        std::string why = wktRing(r, dimensions, ring);
        p.rings.push_back(std::move(ring));
        return why;
    });
}

// Whether segments ab and cd share a point.
int orientation(Point a, Point b, Point c) {
    const double v = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return (v > 0) - (v < 0);
}
bool onSegment(Point a, Point b, Point p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}
bool segmentsMeet(Point a, Point b, Point c, Point d) {
    const int o1 = orientation(a, b, c), o2 = orientation(a, b, d), o3 = orientation(c, d, a),
              o4 = orientation(c, d, b);
    if (o1 != o2 && o3 != o4)
        return true;
    return (o1 == 0 && onSegment(a, b, c)) || (o2 == 0 && onSegment(a, b, d)) ||
           (o3 == 0 && onSegment(c, d, a)) || (o4 == 0 && onSegment(c, d, b));
}

struct Edge {
    size_t ring, index; // the edge from point index to index + 1 of the ring
    Point a, b;
};

// Whether two edges of one polygon are allowed to meet: neighbours in a ring share a point.
bool neighbours(const Edge &e, const Edge &f, const std::vector<size_t> &ringEdges) {
    if (e.ring != f.ring)
        return false;
    const size_t n = ringEdges[e.ring];
    const size_t d = e.index > f.index ? e.index - f.index : f.index - e.index;
    return d == 1 || d == n - 1;
}

// Whether two edges that are allowed to share a point (neighbours in a ring) do more: run back
// along each other from it.
bool foldsBack(const Edge &e, const Edge &f, const std::vector<size_t> &ringEdges) {
    const Edge &first = f.index == (e.index + 1) % ringEdges[e.ring] ? e : f;
    const Edge &second = &first == &e ? f : e;
    const Point shared = first.b;
    return orientation(first.a, shared, second.b) == 0 &&
           (onSegment(shared, first.a, second.b) || onSegment(shared, second.b, first.a));
}

// Whether two edges meet where they must not: anywhere for edges that are no neighbours, beyond
// their shared point for neighbours.
bool meetBadly(const Edge &e, const Edge &f, const std::vector<size_t> &ringEdges) {
    if (neighbours(e, f, ringEdges))
        return foldsBack(e, f, ringEdges);
    return segmentsMeet(e.a, e.b, f.a, f.b);
}

bool leftOf(Point p, Point q) {
    return p.x < q.x || (p.x == q.x && p.y < q.y);
}

// Any two edges of the polygon that cross or touch (other than neighbours at their shared
// point), by a sweep from west to east (Shamos and Hoey): the edges the sweep line crosses are
// kept in order from south to north, and an edge is compared only with the edges next to it
// when it comes and when an edge between two others goes. The first meeting (the westernmost)
// is always between two edges that were next to each other just before it, so it is found;
// the work is n log n in the number of edges, whatever their shape.
bool crossesItself(const Polygon &p) {
    std::vector<Edge> edges;
    std::vector<size_t> ringEdges;
    for (size_t r = 0; r < p.rings.size(); ++r) {
        const Ring &ring = p.rings[r];
        ringEdges.push_back(ring.size() - 1);
        for (size_t i = 0; i + 1 < ring.size(); ++i)
            edges.push_back(Edge{r, i, ring[i], ring[i + 1]});
    }
    const size_t n = edges.size();
    // Each edge from its west end (the south end of a north-south edge) to its east end.
    std::vector<Point> west(n), east(n);
    for (size_t i = 0; i < n; ++i) {
        const bool forward = leftOf(edges[i].a, edges[i].b);
        west[i] = forward ? edges[i].a : edges[i].b;
        east[i] = forward ? edges[i].b : edges[i].a;
    }
    // Events: 2i is edge i coming, 2i + 1 going; by place west to east, and at one place the
    // comings first, so that edges touching there are both in the line when compared.
    std::vector<uint32_t> events(2 * n);
    for (size_t i = 0; i < 2 * n; ++i)
        events[i] = static_cast<uint32_t>(i);
    auto placeOf = [&](uint32_t ev) { return (ev & 1) ? east[ev >> 1] : west[ev >> 1]; };
    std::sort(events.begin(), events.end(), [&](uint32_t u, uint32_t v) {
        const Point pu = placeOf(u), pv = placeOf(v);
        if (pu.x != pv.x)
            return pu.x < pv.x;
        if (pu.y != pv.y)
            return pu.y < pv.y;
        return (u & 1) < (v & 1);
    });

    // Order in the line: whether edge a lies south of edge b where both are crossed. The edge
    // that came later is placed by its west end against the other's line (by its east end when
    // the west end lies on that line).
    auto south = [&](size_t a, size_t b) {
        if (a == b)
            return false;
        const bool aLater = !leftOf(west[a], west[b]);
        const size_t later = aLater ? a : b, earlier = aLater ? b : a;
        int o = orientation(west[earlier], east[earlier], west[later]);
        if (o == 0)
            o = orientation(west[earlier], east[earlier], east[later]);
        if (o == 0)
            return a < b; // on one line: they overlap, which their comparison reports
        return aLater ? o < 0 : o > 0;
    };
    struct Before {
        const decltype(south) *less;
        bool operator()(uint32_t a, uint32_t b) const { return (*less)(a, b); }
    };
    std::set<uint32_t, Before> line(Before{&south});
    std::vector<std::set<uint32_t, Before>::iterator> at(n, line.end());
    auto bad = [&](uint32_t i, uint32_t j) { return meetBadly(edges[i], edges[j], ringEdges); };
    for (uint32_t ev : events) {
        pollInterrupt();
        const uint32_t i = ev >> 1;
        if (!(ev & 1)) {
            const auto it = line.insert(i).first;
            at[i] = it;
            if (it != line.begin() && bad(*std::prev(it), i))
                return true;
            if (std::next(it) != line.end() && bad(i, *std::next(it)))
                return true;
        } else {
            const auto it = at[i];
            if (it != line.begin() && std::next(it) != line.end() &&
                bad(*std::prev(it), *std::next(it)))
                return true;
            line.erase(it);
        }
    }
    return false;
}

} // namespace

// The largest hole taken for a seam between neighbouring parts, in square degrees.
constexpr double kSeamArea = 1e-13;

double twiceSignedArea(const Ring &ring) {
    double s = 0;
    if (ring.empty())
        return 0;
    const Point o = ring.front(); // about the first point, for precision
    for (size_t i = 0; i + 1 < ring.size(); ++i)
        s += (ring[i].x - o.x) * (ring[i + 1].y - o.y) - (ring[i + 1].x - o.x) * (ring[i].y - o.y);
    return s;
}

std::string readWkb(std::string_view bytes, Area &area) {
    area = Area{};
    WkbReader r(bytes);
    uint32_t type;
    int dimensions;
    if (auto why = wkbHeader(r, type, dimensions); !why.empty())
        return why;
    if (type == uint32_t(Kind::Polygon)) {
        Polygon p;
        if (auto why = wkbPolygonBody(r, dimensions, p); !why.empty())
            return why;
        if (!p.rings.empty())
            area.polygons.push_back(std::move(p));
    } else if (type == uint32_t(Kind::MultiPolygon)) {
        uint32_t n;
        if (!r.u32(n))
            return "WKB 不完整";
        if (n > r.left() / 9)
            return "WKB 的多边形数与长度不符";
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t inner;
            int innerDimensions;
            if (auto why = wkbHeader(r, inner, innerDimensions); !why.empty())
                return why;
            if (inner != uint32_t(Kind::Polygon))
                return "MULTIPOLYGON 里只能是 POLYGON";
            Polygon p;
            if (auto why = wkbPolygonBody(r, innerDimensions, p); !why.empty())
                return why;
            if (!p.rings.empty())
                area.polygons.push_back(std::move(p));
        }
    } else {
        return "只能是 POLYGON 或 MULTIPOLYGON";
    }
    if (r.left() != 0)
        return "WKB 末尾有多余的字节";
    return std::string();
}

std::string readWkt(std::string_view text, Area &area) {
    area = Area{};
    WktReader r(text);
    const std::string kind = r.word();
    if (kind != "POLYGON" && kind != "MULTIPOLYGON")
        return "只能是 POLYGON 或 MULTIPOLYGON";
    int dimensions = 2;
    if (r.peekWord()) {
        const std::string w = r.word();
        if (w == "EMPTY")
            return r.atEnd() ? std::string() : "WKT 末尾有多余的文字";
        if (w == "Z" || w == "M")
            dimensions = 3;
        else if (w == "ZM")
            dimensions = 4;
        else
            return "WKT 的维数标记错误";
        if (r.peekWord()) {
            if (r.word() != "EMPTY")
                return "WKT 的维数标记错误";
            return r.atEnd() ? std::string() : "WKT 末尾有多余的文字";
        }
    }
    if (kind == "POLYGON") {
        Polygon p;
        if (auto why = wktPolygon(r, dimensions, p); !why.empty())
            return why;
        area.polygons.push_back(std::move(p));
    } else {
        if (auto why = wktList(r, [&] {
                Polygon p;
                std::string reason = wktPolygon(r, dimensions, p);
                area.polygons.push_back(std::move(p));
                return reason;
            });
            !why.empty())
            return why;
    }
    if (!r.atEnd())
        return "WKT 末尾有多余的文字";
    return std::string();
}

std::string checkArea(Area &area, bool *edgesCross) {
    area.minX = area.minY = INFINITY;
    area.maxX = area.maxY = -INFINITY;
    for (Polygon &p : area.polygons) {
        if (p.rings.empty())
            return "多边形没有环";
        for (size_t r = 0; r < p.rings.size(); ++r) {
            Ring &ring = p.rings[r];
            // A point repeated at once adds no edge.
            ring.erase(std::unique(ring.begin(), ring.end(),
                                   [](const Point &a, const Point &b) {
                                       return a.x == b.x && a.y == b.y;
                                   }),
                       ring.end());
            if (ring.size() < 4)
                return "环至少要有四个点";
            for (const Point &pt : ring) {
                if (!std::isfinite(pt.x) || !std::isfinite(pt.y))
                    return "坐标不是有限的数";
                area.minX = std::min(area.minX, pt.x);
                area.maxX = std::max(area.maxX, pt.x);
                area.minY = std::min(area.minY, pt.y);
                area.maxY = std::max(area.maxY, pt.y);
            }
            if (ring.front().x != ring.back().x || ring.front().y != ring.back().y)
                return "环没有闭合（最后一点应与第一点相同）";
        }
        // A hole of no real size is a seam, not a hole: the union of neighbouring parcels whose
        // shared edge was projected and brought back leaves such slivers, touching the outer
        // ring where the seam ends. Below 1e-13 square degrees (about a square centimetre) a
        // hole changes no sheet's share in its first seven digits, even at 1:500.
        p.rings.erase(std::remove_if(p.rings.begin() + 1, p.rings.end(),
                                     [](const Ring &hole) {
                                         const double a = std::fabs(twiceSignedArea(hole));
                                         return a > 0 && a < kSeamArea * 2;
                                     }),
                      p.rings.end());
        if (crossesItself(p)) {
            if (edgesCross)
                *edgesCross = true;
            return "多边形的边相交（自相交的环，或环与环相交）";
        }
        for (size_t r = 0; r < p.rings.size(); ++r) {
            Ring &ring = p.rings[r];
            const double a = twiceSignedArea(ring);
            if (a == 0)
                return "环围成的面积为零";
            // Outer rings counter-clockwise, holes clockwise.
            if ((r == 0) != (a > 0))
                std::reverse(ring.begin(), ring.end());
        }
    }
    return std::string();
}

} // namespace gridvane::geometry
