#include "geometry/cover.h"

#include "support/interrupt.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace gridvane::geometry {

namespace {

// Sutherland-Hodgman against one axis-parallel half-plane: keeps the side where the coordinate
// (x for vertical lines, y for horizontal ones) is >= value (keepAbove) or <= value. The ring is
// open (no repeated last point). For a convex clip region the clipped ring's signed area is the
// signed area of the ring's part inside, degenerate edges along the line included.
void clipHalfPlane(const std::vector<Point> &in, std::vector<Point> &out, bool vertical,
                   double value, bool keepAbove) {
    out.clear();
    const size_t n = in.size();
    if (n == 0)
        return;
    auto coord = [vertical](const Point &p) { return vertical ? p.x : p.y; };
    auto inside = [&](const Point &p) { return keepAbove ? coord(p) >= value : coord(p) <= value; };
    auto cut = [&](const Point &a, const Point &b) {
        const double t = (value - coord(a)) / (coord(b) - coord(a));
        return vertical ? Point{value, a.y + t * (b.y - a.y)} : Point{a.x + t * (b.x - a.x), value};
    };
    Point prev = in[n - 1];
    bool prevIn = inside(prev);
    for (size_t i = 0; i < n; ++i) {
        pollInterrupt(); // one ring of a row can hold the area's every vertex
        const Point cur = in[i];
        const bool curIn = inside(cur);
        if (curIn) {
            if (!prevIn)
                out.push_back(cut(prev, cur));
            out.push_back(cur);
        } else if (prevIn) {
            out.push_back(cut(prev, cur));
        }
        prev = cur;
        prevIn = curIn;
    }
}

// clipHalfPlane at x0 (keeping x >= x0) and then at x1 (keeping x <= x1), for the many columns
// of one row's ring, point for point as those two calls give it, without walking the whole ring
// for each column. The ring's edges are taken in blocks; for one column a block lies wholly west
// of the strip (the first clip keeps nothing of it), wholly east of it (the first clip keeps its
// points and the second only cuts the edge into it), or reaches into it. Only the last kind is
// walked edge by edge, so a ring of many vertices spread over many columns costs each column
// its own vertices, not the ring's.
class StripClipper {
public:
    void reset(const std::vector<Point> &ring, double dL, int64_t col0, int64_t col1) {
        m_ring = &ring;
        const size_t n = ring.size();
        const size_t blocks = (n + kBlock - 1) / kBlock;
        m_min.assign(blocks, INFINITY);
        m_max.assign(blocks, -INFINITY);
        for (size_t i = 0; i < n; ++i) {
            // Edge i runs from point i - 1 (the last point for edge 0) to point i.
            const double a = ring[i == 0 ? n - 1 : i - 1].x, b = ring[i].x;
            const size_t j = i / kBlock;
            m_min[j] = std::min(m_min[j], std::min(a, b));
            m_max[j] = std::max(m_max[j], std::max(a, b));
        }
        // Each column's reaching blocks, in ring order (counted, then placed).
        m_col0 = col0;
        const size_t columns = static_cast<size_t>(col1 - col0 + 1);
        m_start.assign(columns + 1, 0);
        auto span = [&](size_t j, int64_t &first, int64_t &last) {
            first = std::clamp<int64_t>(static_cast<int64_t>(std::floor(m_min[j] / dL)) - 1, col0,
                                        col1);
            last = std::clamp<int64_t>(static_cast<int64_t>(std::floor(m_max[j] / dL)) + 1, col0,
                                       col1);
        };
        auto reaches = [&](size_t j, int64_t c) {
            const double x0 = static_cast<double>(c) * dL, x1 = x0 + dL;
            return !(m_max[j] < x0) && !(m_min[j] > x1);
        };
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                for (size_t c = 0; c < columns; ++c)
                    m_start[c + 1] += m_start[c];
                m_blocks.resize(m_start[columns]);
                m_fill.assign(m_start.begin(), m_start.end() - 1);
            }
            for (size_t j = 0; j < blocks; ++j) {
                int64_t first, last;
                span(j, first, last);
                for (int64_t c = first; c <= last; ++c) {
                    if (!reaches(j, c))
                        continue;
                    const size_t at = static_cast<size_t>(c - col0);
                    if (pass == 0)
                        ++m_start[at + 1];
                    else
                        m_blocks[m_fill[at]++] = static_cast<uint32_t>(j);
                }
            }
        }
    }

    // The ring's part in column c, whose strip is x0..x1.
    void clip(int64_t c, double x0, double x1, std::vector<Point> &out) const {
        out.clear();
        const std::vector<Point> &p = *m_ring;
        const size_t n = p.size();
        const size_t at = static_cast<size_t>(c - m_col0);
        const uint32_t *first = m_blocks.data() + m_start[at], *last = m_blocks.data() + m_start[at + 1];
        if (n == 0 || first == last)
            return; // wholly on one side of the strip: nothing is left of it
        const size_t blocks = m_min.size();
        auto east = [&](size_t j) { return m_min[j] > x1; };
        auto cutAt = [](const Point &a, const Point &b, double value) {
            const double t = (value - a.x) / (b.x - a.x);
            return Point{value, a.y + t * (b.y - a.y)};
        };
        auto prevOf = [&](size_t i) { return p[i == 0 ? n - 1 : i - 1]; };

        // The second clip starts from the first clip's last point: that of the last edge the
        // first clip keeps something of, in the last reaching block or, when the blocks after
        // it lie east, the ring's last point.
        Point prev2 = p[n - 1];
        const size_t lastReaching = last[-1];
        if (lastReaching + 1 < blocks && east(lastReaching + 1)) {
            prev2 = p[n - 1];
        } else {
            const size_t begin = lastReaching * kBlock, end = std::min(n, begin + kBlock);
            for (size_t i = end; i-- > begin;) {
                const Point a = prevOf(i), b = p[i];
                if (b.x >= x0) {
                    prev2 = b;
                    break;
                }
                if (a.x >= x0) {
                    prev2 = cutAt(a, b, x0);
                    break;
                }
            }
        }
        bool prev2In = prev2.x <= x1;
        auto second = [&](const Point &cur) {
            const bool curIn = cur.x <= x1;
            if (curIn) {
                if (!prev2In)
                    out.push_back(cutAt(prev2, cur, x1));
                out.push_back(cur);
            } else if (prev2In) {
                out.push_back(cutAt(prev2, cur, x1));
            }
            prev2 = cur;
            prev2In = curIn;
        };
        // A run of blocks east of the strip: the first clip keeps every point; the second cuts
        // the edge into the run and nothing after it.
        auto eastRun = [&](size_t fromBlock, size_t toBlock) {
            if (fromBlock >= toBlock || !east(fromBlock))
                return;
            second(p[fromBlock * kBlock]);
            const Point end = p[std::min(n, toBlock * kBlock) - 1];
            prev2 = end;
            prev2In = false;
        };
        size_t done = 0; // blocks before this one are accounted for
        for (const uint32_t *b = first; b != last; ++b) {
            const size_t j = *b;
            eastRun(done, j);
            const size_t begin = j * kBlock, end = std::min(n, begin + kBlock);
            for (size_t i = begin; i < end; ++i) {
                const Point a = prevOf(i), cur = p[i];
                const bool aIn = a.x >= x0, curIn = cur.x >= x0;
                if (curIn) {
                    if (!aIn)
                        second(cutAt(a, cur, x0));
                    second(cur);
                } else if (aIn) {
                    second(cutAt(a, cur, x0));
                }
            }
            done = j + 1;
        }
        eastRun(done, blocks);
    }

private:
    static constexpr size_t kBlock = 16;
    const std::vector<Point> *m_ring = nullptr;
    std::vector<double> m_min, m_max;
    int64_t m_col0 = 0;
    std::vector<size_t> m_start, m_fill;
    std::vector<uint32_t> m_blocks;
};

// Twice the signed area of an open ring, about a given origin (for precision).
double twiceArea(const std::vector<Point> &ring, double ox, double oy) {
    double s = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const Point &a = ring[i], &b = ring[(i + 1) % n];
        s += (a.x - ox) * (b.y - oy) - (b.x - ox) * (a.y - oy);
    }
    return s;
}

struct Segment {
    Point a, b;
    uint32_t ring;
};

// A ring in seconds, open, with its vertical extent.
struct SecondsRing {
    std::vector<Point> points;
    double minY, maxY;
};

} // namespace

Cover::Cover(const Area &area, double dLon, double dLat, CoverMode mode, double minOverlap)
    : m_dLon(dLon), m_dLat(dLat) {
    if (area.empty())
        return;
    // Seconds: the grid lines lie on whole multiples of the spans, exactly.
    const double dL = dLon * 3600.0, dB = dLat * 3600.0;
    std::vector<SecondsRing> rings;
    std::vector<Segment> edges; // ring by ring, each in its order
    for (const Polygon &p : area.polygons)
        for (const Ring &r : p.rings) {
            const auto ringIndex = static_cast<uint32_t>(rings.size());
            SecondsRing s{{}, INFINITY, -INFINITY};
            for (size_t i = 0; i + 1 < r.size(); ++i) {
                const Point pt{r[i].x * 3600.0, r[i].y * 3600.0};
                s.points.push_back(pt);
                s.minY = std::min(s.minY, pt.y);
                s.maxY = std::max(s.maxY, pt.y);
            }
            for (size_t i = 0; i < s.points.size(); ++i)
                edges.push_back(
                    Segment{s.points[i], s.points[(i + 1) % s.points.size()], ringIndex});
            rings.push_back(std::move(s));
        }
    const double minX = area.minX * 3600.0, maxX = area.maxX * 3600.0;
    const double minY = area.minY * 3600.0, maxY = area.maxY * 3600.0;
    const int64_t row0 = static_cast<int64_t>(std::floor(minY / dB));
    const int64_t row1 = std::max(row0, static_cast<int64_t>(std::ceil(maxY / dB)) - 1);
    const int64_t col0 = static_cast<int64_t>(std::floor(minX / dL));
    const int64_t col1 = std::max(col0, static_cast<int64_t>(std::ceil(maxX / dL)) - 1);
    const size_t rows = static_cast<size_t>(row1 - row0 + 1);

    // The edges of each row, in ring order, kept up as the rows are walked: an edge joins at
    // the lowest row it passes through and leaves after the highest, so that an edge spanning
    // many rows (a long straight boundary at 1:500) is held once, not once a row.
    auto rowOf = [&](double y) {
        return static_cast<uint32_t>(
            std::clamp<int64_t>(static_cast<int64_t>(std::floor(y / dB)) - row0, 0,
                                static_cast<int64_t>(rows) - 1));
    };
    std::vector<uint32_t> firstRow(edges.size()), lastRow(edges.size());
    std::vector<uint32_t> joining(edges.size()); // edges by the row they join at, in ring order
    {
        std::vector<size_t> starts(rows + 1, 0);
        for (size_t i = 0; i < edges.size(); ++i) {
            pollInterrupt();
            const Segment &e = edges[i];
            firstRow[i] = rowOf(std::min(e.a.y, e.b.y));
            lastRow[i] = rowOf(std::max(e.a.y, e.b.y));
            ++starts[firstRow[i] + 1];
        }
        for (size_t r = 0; r < rows; ++r)
            starts[r + 1] += starts[r];
        for (size_t i = 0; i < edges.size(); ++i)
            joining[starts[firstRow[i]]++] = static_cast<uint32_t>(i);
    }
    std::vector<uint32_t> rowEdges, merged;
    size_t joined = 0;

    std::vector<std::pair<int64_t, int64_t>> boundary;
    std::vector<double> crossings;
    std::vector<std::vector<Point>> band;
    std::vector<StripClipper> clippers;
    constexpr size_t kDirectClip = 64; // parts of up to this many points are clipped whole
    std::vector<Point> piece, scratch;
    auto columnOf = [&](double x) {
        return std::clamp<int64_t>(static_cast<int64_t>(std::floor(x / dL)), col0, col1);
    };
    for (size_t r = 0; r < rows; ++r) {
        pollInterrupt();
        rowEdges.erase(std::remove_if(rowEdges.begin(), rowEdges.end(),
                                      [&](uint32_t i) { return lastRow[i] < r; }),
                       rowEdges.end());
        size_t joinEnd = joined;
        while (joinEnd < joining.size() && firstRow[joining[joinEnd]] == r)
            ++joinEnd;
        if (joinEnd > joined) {
            merged.clear();
            std::merge(rowEdges.begin(), rowEdges.end(), joining.begin() + joined,
                       joining.begin() + joinEnd, std::back_inserter(merged));
            rowEdges.swap(merged);
            joined = joinEnd;
        }
        const int64_t row = row0 + static_cast<int64_t>(r);
        const double y0 = static_cast<double>(row) * dB, y1 = y0 + dB, ym = y0 + dB / 2;

        // The columns the edges pass through in this row, as merged intervals.
        boundary.clear();
        crossings.clear();
        for (uint32_t i : rowEdges) {
            const Segment &e = edges[i];
            double xa = e.a.x, xb = e.b.x;
            if (e.a.y != e.b.y) {
                // The part of the edge between y0 and y1.
                const double ta = std::clamp((y0 - e.a.y) / (e.b.y - e.a.y), 0.0, 1.0),
                             tb = std::clamp((y1 - e.a.y) / (e.b.y - e.a.y), 0.0, 1.0);
                xa = e.a.x + ta * (e.b.x - e.a.x);
                xb = e.a.x + tb * (e.b.x - e.a.x);
            } else if (e.a.y < y0 || e.a.y > y1) {
                continue;
            }
            boundary.emplace_back(columnOf(std::min(xa, xb)), columnOf(std::max(xa, xb)));
            // The crossings of the row's middle line, half-open so that a vertex counts once.
            const double lo = std::min(e.a.y, e.b.y), hi = std::max(e.a.y, e.b.y);
            if (lo <= ym && ym < hi)
                crossings.push_back(e.a.x + (ym - e.a.y) * (e.b.x - e.a.x) / (e.b.y - e.a.y));
        }
        if (boundary.empty())
            continue; // no edge in this row: the area lies wholly above or below it
        std::sort(boundary.begin(), boundary.end());
        size_t merged = 0;
        for (size_t i = 1; i < boundary.size(); ++i) {
            if (boundary[i].first <= boundary[merged].second + 1)
                boundary[merged].second = std::max(boundary[merged].second, boundary[i].second);
            else
                boundary[++merged] = boundary[i];
        }
        boundary.resize(merged + 1);
        std::sort(crossings.begin(), crossings.end());
        // Inside where an odd number of crossings lies west of the point.
        auto insideAt = [&](double x) {
            const auto west = std::lower_bound(crossings.begin(), crossings.end(), x);
            const bool onEdge = west != crossings.end() && *west == x;
            return onEdge || ((west - crossings.begin()) % 2 == 1);
        };

        // The rings' parts in this row, from the row's own edges: each edge cut to the row, in
        // the ring's order. Where a ring leaves the row and comes back, the straight line from
        // the one point to the other runs along the row's edge, as clipping the whole ring to
        // the row would give it, so the rest of the ring is never looked at.
        band.clear();
        piece.clear();
        uint32_t pieceRing = 0;
        auto endPiece = [&] {
            if (piece.size() >= 3)
                band.push_back(piece);
            piece.clear();
        };
        auto add = [&](Point p) {
            if (piece.empty() || piece.back().x != p.x || piece.back().y != p.y)
                piece.push_back(p);
        };
        for (uint32_t i : rowEdges) {
            const Segment &e = edges[i];
            if (!piece.empty() && e.ring != pieceRing)
                endPiece();
            pieceRing = e.ring;
            if (e.a.y == e.b.y) {
                if (e.a.y < y0 || e.a.y > y1)
                    continue;
                add(e.a);
                add(e.b);
                continue;
            }
            const double ta = std::clamp((y0 - e.a.y) / (e.b.y - e.a.y), 0.0, 1.0),
                         tb = std::clamp((y1 - e.a.y) / (e.b.y - e.a.y), 0.0, 1.0);
            const double t0 = std::min(ta, tb), t1 = std::max(ta, tb);
            auto at = [&](double t) {
                if (t == 0)
                    return e.a;
                if (t == 1)
                    return e.b;
                const double y = e.a.y + t * (e.b.y - e.a.y);
                // On the row's edge exactly, as clipping puts it.
                return Point{e.a.x + t * (e.b.x - e.a.x),
                             std::fabs(y - y0) < std::fabs(y - y1) ? y0 : y1};
            };
            add(at(t0));
            add(at(t1));
        }
        endPiece();
        // Large parts are clipped column by column through their blocks.
        clippers.resize(std::max(clippers.size(), band.size()));
        for (size_t i = 0; i < band.size(); ++i)
            if (band[i].size() > kDirectClip)
                clippers[i].reset(band[i], dL, col0, col1);

        const double sheetArea = dL * dB;
        int64_t next = col0; // the first column not yet decided
        auto insideRun = [&](int64_t first, int64_t last) {
            if (first > last)
                return;
            if (insideAt((static_cast<double>(first) + 0.5) * dL)) {
                m_runs.push_back(Run{row, first, last, 1.0});
                m_count += last - first + 1;
            }
        };
        for (const auto &[first, last] : boundary) {
            insideRun(next, first - 1);
            for (int64_t c = first; c <= last; ++c) {
                pollInterrupt();
                ++m_measured;
                const double x0 = static_cast<double>(c) * dL, x1 = x0 + dL;
                double twice = 0;
                for (size_t i = 0; i < band.size(); ++i) {
                    if (band[i].size() > kDirectClip) {
                        clippers[i].clip(c, x0, x1, piece);
                    } else {
                        clipHalfPlane(band[i], scratch, true, x0, true);
                        clipHalfPlane(scratch, piece, true, x1, false);
                    }
                    if (piece.size() >= 3)
                        twice += twiceArea(piece, x0, y0);
                }
                const double share = settledShare(std::clamp(twice / 2 / sheetArea, 0.0, 1.0));
                bool taken = false;
                switch (mode) {
                case CoverMode::Meets:
                    taken = share > 1e-9;
                    break;
                case CoverMode::Within:
                    taken = share == 1;
                    break;
                case CoverMode::Centre: {
                    // On the area's boundary (an edge or a vertex) counts as in it.
                    const Point centre{x0 + dL / 2, ym};
                    taken = insideAt(centre.x);
                    for (size_t i = 0; !taken && i < rowEdges.size(); ++i) {
                        const Segment &e = edges[rowEdges[i]];
                        taken = (e.b.x - e.a.x) * (centre.y - e.a.y) ==
                                    (e.b.y - e.a.y) * (centre.x - e.a.x) &&
                                std::min(e.a.x, e.b.x) <= centre.x &&
                                centre.x <= std::max(e.a.x, e.b.x) &&
                                std::min(e.a.y, e.b.y) <= centre.y && centre.y <= std::max(e.a.y, e.b.y);
                    }
                    break;
                }
                }
                if (taken && share >= minOverlap) {
                    m_runs.push_back(Run{row, c, c, share});
                    ++m_count;
                }
            }
            next = last + 1;
        }
        insideRun(next, col1);
    }
    if (!m_runs.empty())
        m_column = m_runs.front().first;
    m_firstColumn = col0;
    m_lastColumn = col1;
}

bool Cover::next(CoverSheet &sheet) {
    if (m_run >= m_runs.size())
        return false;
    const Run &run = m_runs[m_run];
    const double dL = m_dLon * 3600.0, dB = m_dLat * 3600.0;
    sheet.row = run.row;
    sheet.column = m_column;
    sheet.westSeconds = static_cast<double>(m_column) * dL;
    sheet.southSeconds = static_cast<double>(run.row) * dB;
    sheet.west = sheet.westSeconds / 3600.0;
    sheet.south = sheet.southSeconds / 3600.0;
    sheet.east = (sheet.westSeconds + dL) / 3600.0;
    sheet.north = (sheet.southSeconds + dB) / 3600.0;
    sheet.overlap = run.overlap;
    if (++m_column > run.last && ++m_run < m_runs.size())
        m_column = m_runs[m_run].first;
    return true;
}

double shareInRectangle(double L, double B, double dL, double dB, double west, double south,
                        double east, double north) {
    const double w = std::max(L, west), e = std::min(L + dL, east);
    const double s = std::max(B, south), n = std::min(B + dB, north);
    if (w <= L && e >= L + dL && s <= B && n >= B + dB)
        return 1;
    return settledShare(std::max(0.0, e - w) / dL * (std::max(0.0, n - s) / dB));
}

} // namespace gridvane::geometry
