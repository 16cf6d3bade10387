#include "pages/sheet_index_picture.h"

#include "geodesy/ellipsoid.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace gridvane {

namespace {
// The page's parts, in points.
constexpr double kMargin = 36;
constexpr double kTitleHeight = 30, kSubtitleHeight = 18;
constexpr double kLonLabelBand = 14, kLatLabelBand = 46;
constexpr double kFooterRow = 13, kFooterRows = 3;
constexpr double kFooterHeight = kFooterRow * kFooterRows + 8;
// A number takes at most this share of its sheet's printed width, and its height this share
// of the sheet's.
constexpr double kNumberWidthShare = 0.86, kNumberHeightShare = 0.6;
// Grid labels along the frame at least this far apart.
constexpr double kLabelSpacing = 34;

const QColor kNeighbourInk(120, 120, 120);
const QColor kTileInk(30, 80, 200);

// A font `points` high in the page's units (points). Qt sizes a point by the device's
// resolution and the painter's scale comes on top, so the device's share is taken out.
QFont sized(const QPainter &p, const QFont &base, double points, bool bold = false) {
    QFont font = base;
    const int dpi = p.device() ? p.device()->logicalDpiY() : 72;
    font.setPointSizeF(points * 72.0 / (dpi > 0 ? dpi : 72));
    font.setBold(bold);
    return font;
}

// Metrics in the painter's own units (points), whatever the device's resolution.
QFontMetricsF metricsOf(const QPainter &p) {
    return p.device() ? QFontMetricsF(p.font(), p.device()) : QFontMetricsF(p.font());
}

// "50 000", "1 000 000": the denominator in groups of three, as printed maps write it.
QString groupedDenominator(long long denominator) {
    QString digits = QString::number(denominator), grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(' ');
        grouped += digits[i];
    }
    return grouped;
}

// The width in points of the widest of the numbers at one point: measured once at a large
// pixel size, where hinting no longer matters, and taken down in proportion.
double numberWidthPerPoint(const QFont &base, const std::vector<MapSheet> &sheets,
                           const std::vector<MapSheet> &neighbours) {
    QFont font = base;
    font.setPixelSize(200);
    const QFontMetricsF metrics(font);
    std::set<qsizetype> lengths;
    double widest = 0;
    auto measure = [&](const MapSheet &s) {
        // Numbers of one scale differ in their letters only: one of each length is enough.
        if (!lengths.insert(s.number.size()).second)
            return;
        widest = std::max(widest, metrics.horizontalAdvance(s.number));
    };
    for (const MapSheet &s : sheets)
        measure(s);
    for (const MapSheet &s : neighbours)
        measure(s);
    return widest / 200;
}

// The numbers' size for sheets printed `w` by `h` points: as large as the sheet allows, at most
// kMaxNumberPoints.
double numberPointsFor(double w, double h, double widthPerPoint) {
    if (widthPerPoint <= 0)
        return kMaxNumberPoints;
    return std::min({kMaxNumberPoints, w * kNumberWidthShare / widthPerPoint,
                     h * kNumberHeightShare});
}

QSizeF sheetSpan(const MapScene &scene) {
    if (scene.sheets.empty())
        return {};
    const MapSheet &s = scene.sheets.front();
    return {s.east - s.west, s.north - s.south};
}

// The map's frame on the page.
QRectF mapFrame(const SheetIndexLayout &layout) {
    const QSizeF paper = paperSize(layout);
    const double top = kMargin + kTitleHeight + kSubtitleHeight + 6 + kLonLabelBand;
    const double bottom = paper.height() - kMargin - kFooterHeight - kLonLabelBand;
    return QRectF(QPointF(kMargin + kLatLabelBand, top),
                  QPointF(paper.width() - kMargin - kLatLabelBand, bottom));
}

// What a page shows: the whole area (with the neighbours' band) or one tile.
QRectF pageExtent(const SheetIndexContent &content, const SheetIndexPlan &plan, int page) {
    if (page > 0)
        return plan.tiles[static_cast<size_t>(page - 1)];
    const MapScene &scene = *content.scene;
    QRectF extent = scene.extent();
    const QSizeF span = sheetSpan(scene);
    // Half a sheet more on each side, so that the neighbours' numbers are seen.
    if (!extent.isNull() && !span.isEmpty())
        extent.adjust(-span.width() / 2, -span.height() / 2, span.width() / 2, span.height() / 2);
    return extent;
}

// "116°52′30″", "39°", "116°07′30″": an angle of the sheet grid, from seconds.
QString gridAngle(long long seconds) {
    const bool negative = seconds < 0;
    seconds = std::llabs(seconds);
    QString text = QStringLiteral("%1°").arg(seconds / 3600);
    const long long m = seconds / 60 % 60, s = seconds % 60;
    if (m || s)
        text += QStringLiteral("%1′").arg(m, 2, 10, QLatin1Char('0'));
    if (s)
        text += QStringLiteral("%1″").arg(s, 2, 10, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

// The sheet grid's lines between two angles (degrees), as seconds: every `every`-th line of
// the grid whose step is `step` degrees.
std::vector<long long> gridLines(double from, double to, double step, int every) {
    std::vector<long long> lines;
    const double stepSeconds = step * 3600;
    if (!(stepSeconds > 0))
        return lines;
    const long long first = static_cast<long long>(std::ceil(from * 3600 / stepSeconds - 1e-9));
    for (long long i = first; i * stepSeconds <= to * 3600 + 1e-6; ++i)
        if (i % every == 0)
            lines.push_back(std::llround(i * stepSeconds));
    return lines;
}

// Ticks and labels along the frame at the sheet grid's own lines (every line where they stand
// far enough apart, else every second, fifth ...).
void labelFrame(QPainter &p, const QRectF &frame, const MapView &view, QSizeF span) {
    const QSizeF size = frame.size();
    const QPointF low = view.toDegrees(QPointF(0, size.height()), size);
    const QPointF high = view.toDegrees(QPointF(size.width(), 0), size);
    p.save();
    p.setFont(sized(p, p.font(), 7));
    const QFontMetricsF metrics = metricsOf(p);
    p.setPen(QPen(Qt::black, 0.6));
    const double tick = 4;
    auto every = [](double spacing, double wanted) {
        for (int n : {1, 2, 4, 5, 8, 10, 16, 20, 40, 50, 100, 200, 500, 1000})
            if (spacing * n >= wanted)
                return n;
        return 1000;
    };
    const double ppdX = view.pixelsPerDegree * view.xStretch(), ppdY = view.pixelsPerDegree;
    if (span.isEmpty())
        return p.restore();
    // Longitude labels are wider than latitude ones are high: they want more room.
    const int everyLon = every(span.width() * ppdX, metrics.horizontalAdvance(QStringLiteral(
                                                           "116°52′30″")) + 6);
    const int everyLat = every(span.height() * ppdY, metrics.height() + 4);
    for (long long sec : gridLines(low.x(), high.x(), span.width(), everyLon)) {
        const double x = frame.left() + view.toPixel(QPointF(sec / 3600.0, 0), size).x();
        const QString text = gridAngle(sec);
        const double w = metrics.horizontalAdvance(text);
        p.drawLine(QPointF(x, frame.top() - tick), QPointF(x, frame.top()));
        p.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() + tick));
        p.drawText(QPointF(x - w / 2, frame.top() - tick - 2), text);
        p.drawText(QPointF(x - w / 2, frame.bottom() + tick + metrics.ascent()), text);
    }
    for (long long sec : gridLines(low.y(), high.y(), span.height(), everyLat)) {
        const double y = frame.top() + view.toPixel(QPointF(0, sec / 3600.0), size).y();
        const QString text = gridAngle(sec);
        const double w = metrics.horizontalAdvance(text);
        const double baseline = y + metrics.ascent() / 2 - 1;
        p.drawLine(QPointF(frame.left() - tick, y), QPointF(frame.left(), y));
        p.drawLine(QPointF(frame.right(), y), QPointF(frame.right() + tick, y));
        p.drawText(QPointF(frame.left() - tick - 2 - w, baseline), text);
        p.drawText(QPointF(frame.right() + tick + 2, baseline), text);
    }
    p.restore();
}

// An arrow pointing up with 北 over it, its tip at `tip`.
void northArrow(QPainter &p, QPointF tip) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double h = 26, w = 9;
    QPainterPath left, right;
    left.moveTo(tip);
    left.lineTo(tip + QPointF(-w, h));
    left.lineTo(tip + QPointF(0, h * 0.72));
    left.closeSubpath();
    right.moveTo(tip);
    right.lineTo(tip + QPointF(w, h));
    right.lineTo(tip + QPointF(0, h * 0.72));
    right.closeSubpath();
    p.setPen(QPen(Qt::black, 0.8));
    p.setBrush(Qt::black);
    p.drawPath(left);
    p.setBrush(Qt::white);
    p.drawPath(right);
    p.setFont(sized(p, p.font(), 10, true));
    p.drawText(QRectF(tip.x() - 10, tip.y() - 16, 20, 14), Qt::AlignCenter, QStringLiteral("北"));
    p.restore();
}

// The legend's entries from `at` (the top left of the first box) to the right; its width.
double legend(QPainter &p, QPointF at, double points, bool neighbours, bool tiles) {
    p.save();
    p.setFont(sized(p, p.font(), points));
    const QFontMetricsF metrics = metricsOf(p);
    const double boxW = 16, boxH = 10, gap = 4, spacing = 12;
    double x = at.x();
    auto text = [&](const QString &t) {
        p.setPen(Qt::black);
        p.drawText(QPointF(x + boxW + gap, at.y() + boxH / 2 + metrics.ascent() / 2 - 1), t);
        x += boxW + gap + metrics.horizontalAdvance(t) + spacing;
    };
    p.setBrush(SheetMapPainter::wholeFill());
    p.setPen(QPen(QColor(70, 130, 70), 0.8));
    p.drawRect(QRectF(x, at.y(), boxW, boxH));
    text(QStringLiteral("完整图幅"));
    p.setBrush(SheetMapPainter::cutFill());
    p.setPen(QPen(QColor(200, 130, 40), 0.8, Qt::DashLine));
    p.drawRect(QRectF(x, at.y(), boxW, boxH));
    text(QStringLiteral("被测区边界截割的图幅"));
    if (neighbours) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kNeighbourInk, 0.6, Qt::DotLine));
        p.drawRect(QRectF(x, at.y(), boxW, boxH));
        text(QStringLiteral("相邻图幅"));
    }
    if (tiles) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kTileInk, 1.4));
        p.drawRect(QRectF(x, at.y(), boxW, boxH));
        text(QStringLiteral("分页范围"));
    }
    p.setPen(QPen(SheetMapPainter::boundaryPen(), 1.6));
    p.drawLine(QPointF(x, at.y() + boxH / 2), QPointF(x + boxW, at.y() + boxH / 2));
    text(QStringLiteral("测区边界"));
    p.restore();
    return x - spacing - at.x();
}

// Metres on the ground along a degree of latitude at latitude `b` (CGCS2000's ellipsoid): the
// scale bar's measure.
double metresPerDegreeOfLatitude(double b) {
    static const EllipsoidEntry &cgcs2000 =
        EllipsoidTable::at(*EllipsoidTable::findByGisName("CGCS2000"));
    const double a = cgcs2000.a, f = cgcs2000.flattening(), e2 = f * (2 - f);
    const double s = std::sin(b * M_PI / 180);
    return M_PI / 180 * a * (1 - e2) / std::pow(1 - e2 * s * s, 1.5);
}

// A scale bar ending at `right` on the baseline `y`: four segments of a round length, labelled
// 0 and the length; its width.
double scaleBar(QPainter &p, double right, double y, const MapView &view, double points) {
    // Points on paper per metre on the ground, north-south at the view's middle.
    const double pointsPerMetre = view.pixelsPerDegree / metresPerDegreeOfLatitude(view.centre.y());
    if (!(pointsPerMetre > 0) || !std::isfinite(pointsPerMetre))
        return 0;
    // A round length (1, 2 or 5 times a power of ten) drawn 50 to 125 points long.
    double length = 1;
    while (length * pointsPerMetre < 50)
        length *= 10;
    while (length * pointsPerMetre > 500)
        length /= 10;
    for (double f : {1.0, 2.0, 5.0})
        if (length * f * pointsPerMetre <= 125) {
            const double candidate = length * f;
            if (candidate * pointsPerMetre >= 50) {
                length = candidate;
                break;
            }
        }
    const double w = length * pointsPerMetre, h = 3.5;
    p.save();
    p.setFont(sized(p, p.font(), points));
    const QFontMetricsF metrics = metricsOf(p);
    // "比例尺 0 ▬▭▬▭ 10 千米" on one baseline, the bar at the middle of the text's height.
    const QString unit = length >= 1000 ? QStringLiteral("%1 千米").arg(length / 1000)
                                        : QStringLiteral("%1 米").arg(length);
    const QString caption = QStringLiteral("比例尺  0");
    const double unitW = metrics.horizontalAdvance(unit);
    const double captionW = metrics.horizontalAdvance(caption);
    const double barLeft = right - unitW - 4 - w;
    const double barTop = y - metrics.ascent() / 2 - h / 2 + metrics.descent() / 2;
    p.setPen(QPen(Qt::black, 0.5));
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i % 2 ? Qt::white : Qt::black);
        p.drawRect(QRectF(barLeft + w * i / 4, barTop, w / 4, h));
    }
    p.setPen(Qt::black);
    p.drawText(QPointF(barLeft + w + 4, y), unit);
    p.drawText(QPointF(barLeft - captionW - 3, y), caption);
    p.restore();
    return right - (barLeft - captionW - 3);
}

// A number centred on `centre` in `points`, on a white halo so that no line under it is read
// into it. Text stays text (the SVG's and the PDF's own).
void haloNumber(QPainter &p, const QFontMetricsF &metrics, QPointF centre, const QString &number) {
    const double w = metrics.horizontalAdvance(number), h = metrics.ascent() + metrics.descent();
    const QRectF box(centre.x() - w / 2 - metrics.height() * 0.12, centre.y() - h / 2,
                     w + metrics.height() * 0.24, h);
    p.fillRect(box, QColor(255, 255, 255, 215));
    p.drawText(QPointF(centre.x() - w / 2, centre.y() - h / 2 + metrics.ascent()), number);
}
} // namespace

std::optional<PictureFormat> pictureFormatOf(const QString &path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("png"))
        return PictureFormat::Png;
    if (suffix == QLatin1String("svg"))
        return PictureFormat::Svg;
    if (suffix == QLatin1String("pdf"))
        return PictureFormat::Pdf;
    return std::nullopt;
}

QSizeF paperSize(const SheetIndexLayout &layout) {
    // From millimetres (QPageSize rounds its points to whole ones); portrait sizes.
    const QSizeF size =
        QPageSize(layout.a3 ? QPageSize::A3 : QPageSize::A4).size(QPageSize::Millimeter) * 72 /
        25.4;
    return layout.portrait ? size : size.transposed();
}

QString datumName(int geographicEpsg) {
    switch (geographicEpsg) {
    case 4490:
        return QStringLiteral("CGCS2000");
    case 4610:
        return QStringLiteral("1980 西安坐标系");
    case 4214:
        return QStringLiteral("1954 北京坐标系");
    case 4326:
        return QStringLiteral("WGS 84");
    default:
        return QStringLiteral("EPSG:%1").arg(geographicEpsg);
    }
}


namespace {
// A line of the notes in `points`, made smaller (down to 6.5 points) until it fits `width`.
void noteLine(QPainter &p, const QFont &base, const QRectF &row, const QString &text,
              double points) {
    for (double size = points; ; size -= 0.5) {
        p.setFont(sized(p, base, size));
        if (metricsOf(p).horizontalAdvance(text) <= row.width() || size <= 6.5)
            break;
    }
    const QString shown = metricsOf(p).elidedText(text, Qt::ElideRight, row.width());
    p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// Sheets whose numbers are drawn: their centre on the page's map.
template <class Each> void forEachShown(const std::vector<MapSheet> &sheets, const MapView &view,
                                        QSizeF size, Each each) {
    const QRectF frame(QPointF(0, 0), size);
    for (const MapSheet &s : sheets) {
        const QRectF r(view.toPixel(QPointF(s.west, s.north), size),
                       view.toPixel(QPointF(s.east, s.south), size));
        const QRectF seen = r.intersected(frame);
        if (seen.width() * 2 >= r.width() && seen.height() * 2 >= r.height())
            each(s, r, seen);
    }
}
} // namespace

SheetIndexPlan planSheetIndex(const SheetIndexContent &content, const SheetIndexLayout &layout) {
    SheetIndexPlan plan;
    plan.numberPoints = kMaxNumberPoints;
    if (!content.scene || content.scene->sheets.empty())
        return plan;
    const MapScene &scene = *content.scene;
    const QSizeF span = sheetSpan(scene);
    const QRectF frame = mapFrame(layout);
    const double perPoint = numberWidthPerPoint(QFont(), scene.sheets, content.neighbours);
    const MapView view = MapView::fitting(pageExtent(content, plan, 0), frame.size());
    plan.numberPoints =
        numberPointsFor(span.width() * view.pixelsPerDegree * view.xStretch(),
                        span.height() * view.pixelsPerDegree, perPoint);
    if (plan.legible())
        return plan;

    // Tiles of whole sheets, each drawn where the smallest legible number fits its sheets: the
    // scale that takes, the frame's share left by the fitting's margin, and the stretch of
    // longitudes at the area's north edge (the narrowest sheets).
    double west = INFINITY, south = INFINITY, north = -INFINITY;
    for (const MapSheet &s : scene.sheets) {
        west = std::min(west, s.west);
        south = std::min(south, s.south);
        north = std::max(north, s.north);
    }
    const double stretch = std::max(0.05, std::cos(north * M_PI / 180));
    const double ppd = std::max(kMinNumberPoints * perPoint / kNumberWidthShare /
                                    (span.width() * stretch),
                                kMinNumberPoints / kNumberHeightShare / span.height()) *
                       1.03;
    const int cols = std::max(1, static_cast<int>(frame.width() * 0.9 / (ppd * stretch) /
                                                  span.width()));
    const int rows = std::max(1, static_cast<int>(frame.height() * 0.9 / ppd / span.height()));
    // The tile of each sheet, by its place in the grid; each tile's extent is that of its
    // sheets.
    std::map<std::pair<long long, long long>, QRectF> tiles;
    for (const MapSheet &s : scene.sheets) {
        const long long col = std::llround((s.west - west) / span.width());
        const long long row = std::llround((s.south - south) / span.height());
        // North first, then west to east: the key orders the tiles as they are read.
        const std::pair<long long, long long> key{-(row / rows), col / cols};
        const QRectF r(QPointF(s.west, s.south), QPointF(s.east, s.north));
        auto [at, added] = tiles.emplace(key, r);
        if (!added)
            at->second = at->second.united(r);
    }
    for (const auto &[key, extent] : tiles)
        plan.tiles.push_back(extent);
    return plan;
}

void paintSheetIndex(QPainter &p, const SheetIndexContent &content,
                     const SheetIndexLayout &layout, const SheetIndexPlan &plan, int page,
                     const std::atomic<bool> *stop) {
    const QSizeF paper = paperSize(layout);
    p.save();
    p.fillRect(QRectF(QPointF(0, 0), paper), Qt::white);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont base = p.font();
    const MapScene empty;
    const MapScene &scene = content.scene ? *content.scene : empty;
    const int pages = plan.pages(layout);
    const bool overview = pages > 1 && page == 0;

    // Title (the area's name) and the sheets' scale.
    p.setPen(Qt::black);
    p.setFont(sized(p, base, 18, true));
    const double width = paper.width() - 2 * kMargin;
    QString title = layout.title;
    if (pages > 1)
        title += QStringLiteral("（第 %1 页，共 %2 页）").arg(page + 1).arg(pages);
    p.drawText(QRectF(kMargin, kMargin, width, kTitleHeight), Qt::AlignCenter, title);
    p.setFont(sized(p, base, 10.5));
    QString subtitle = QStringLiteral("1：%1 图幅接图表").arg(groupedDenominator(content.denominator));
    if (overview)
        subtitle += QStringLiteral("（总图，图号见第 2–%1 页）").arg(pages);
    p.drawText(QRectF(kMargin, kMargin + kTitleHeight, width, kSubtitleHeight), Qt::AlignCenter,
               subtitle);

    // The map in its frame: the sheets and the area, then the neighbours' outlines, the tiles,
    // and the numbers over all of it.
    const QRectF frame = mapFrame(layout);
    const QSizeF size = frame.size();
    const MapView view = MapView::fitting(pageExtent(content, plan, page), size);
    const QSizeF span = sheetSpan(scene);
    p.save();
    p.translate(frame.topLeft());
    p.setClipRect(QRectF(QPointF(0, 0), size));
    p.setFont(base);
    SheetMapPainter::Parts parts;
    parts.graticule = false;
    parts.numbers = false;
    SheetMapPainter::paint(p, scene, view, size, parts);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kNeighbourInk, 0.5, Qt::DotLine));
    for (const MapSheet &s : content.neighbours)
        p.drawRect(QRectF(view.toPixel(QPointF(s.west, s.north), size),
                          view.toPixel(QPointF(s.east, s.south), size)));
    if (overview) {
        p.setFont(sized(p, base, 11, true));
        const QFontMetricsF metrics = metricsOf(p);
        for (size_t i = 0; i < plan.tiles.size(); ++i) {
            const QRectF &t = plan.tiles[i];
            const QRectF r(view.toPixel(t.topLeft(), size), view.toPixel(t.bottomRight(), size));
            p.setPen(QPen(kTileInk, 1.4));
            p.drawRect(r.normalized());
            p.setPen(kTileInk);
            haloNumber(p, metrics, r.normalized().center(),
                       QStringLiteral("第 %1 页").arg(static_cast<int>(i) + 2));
        }
    }
    // The numbers' size: the plan's on the one page (none on an overview, where they would
    // not be read), else what the tile's sheets allow.
    double points = plan.numberPoints;
    if (page > 0 && !span.isEmpty()) {
        const double perPoint = numberWidthPerPoint(QFont(), scene.sheets, content.neighbours);
        points = numberPointsFor(span.width() * view.pixelsPerDegree * view.xStretch(),
                                 span.height() * view.pixelsPerDegree, perPoint);
    }
    if (!overview && points >= kMinNumberPoints) {
        p.setFont(sized(p, base, points));
        const QFontMetricsF metrics = metricsOf(p);
        long long drawn = 0;
        p.setPen(QColor(20, 20, 20));
        forEachShown(scene.sheets, view, size, [&](const MapSheet &s, const QRectF &, const QRectF &seen) {
            if (stop && (++drawn & 1023) == 0 && stop->load())
                return;
            haloNumber(p, metrics, seen.center(), s.number);
        });
        p.setPen(kNeighbourInk);
        forEachShown(content.neighbours, view, size,
                     [&](const MapSheet &s, const QRectF &, const QRectF &seen) {
                         haloNumber(p, metrics, seen.center(), s.number);
                     });
    }
    p.restore();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    labelFrame(p, frame, view, span);
    northArrow(p, QPointF(frame.right() - 22, frame.top() + 22));

    // The scale bar inside the frame's lower left corner, on white.
    {
        p.save();
        p.setClipRect(frame);
        const double w = scaleBar(p, -1e9, 0, view, 7.5); // measured off the page
        p.restore();
        const QRectF box(frame.left() + 1, frame.bottom() - 17, w + 12, 16);
        p.fillRect(box, QColor(255, 255, 255, 230));
        scaleBar(p, box.right() - 6, box.bottom() - 5, view, 7.5);
    }

    // The footer, in rows of their own below the frame's labels: the legend, then the notes.
    const double footer = frame.bottom() + kLonLabelBand + 8;
    p.setPen(Qt::black);
    double legendPoints = 8.5;
    for (; legendPoints > 5.5; legendPoints -= 0.5) {
        // A dry run (clipped away) measures the legend at this size.
        p.save();
        p.setClipRect(QRectF(-2, -2, 1, 1));
        const double w = legend(p, QPointF(frame.left(), footer), legendPoints,
                                !content.neighbours.empty(), overview);
        p.restore();
        if (w <= frame.width())
            break;
    }
    legend(p, QPointF(frame.left(), footer), legendPoints, !content.neighbours.empty(), overview);

    long long whole = 0;
    for (const MapSheet &s : scene.sheets)
        whole += s.inside;
    const long long cut = static_cast<long long>(scene.sheets.size()) - whole;
    QString geodesy = QStringLiteral("坐标系：%1").arg(content.datum);
    if (!content.zones.isEmpty())
        geodesy += QStringLiteral("　高斯-克吕格投影 %1").arg(content.zones);
    if (!content.map1m.isEmpty())
        geodesy += QStringLiteral("　1：100 万图幅：%1").arg(content.map1m);
    QString counts = QStringLiteral("图幅：共 %1 幅（完整 %2 幅，截割 %3 幅）")
                         .arg(scene.sheets.size())
                         .arg(whole)
                         .arg(cut);
    if (!layout.producer.isEmpty())
        counts += QStringLiteral("　制图：%1").arg(layout.producer);
    counts += QStringLiteral("　日期：%1").arg(content.date.toString(QStringLiteral("yyyy年M月d日")));
    p.setPen(Qt::black);
    noteLine(p, base, QRectF(frame.left(), footer + kFooterRow + 2, frame.width(), kFooterRow),
             geodesy, 8);
    noteLine(p, base, QRectF(frame.left(), footer + 2 * kFooterRow + 2, frame.width(), kFooterRow),
             counts, 8);
    p.restore();
}

namespace {
// Qt names the font it drew with; other programs are given families that exist on Chinese
// Windows and on Linux.
QByteArray withPortableFonts(QByteArray svg) {
    static const QRegularExpression family(QStringLiteral("font-family=\"[^\"]*\""));
    QString text = QString::fromUtf8(svg);
    text.replace(family, QStringLiteral("font-family=\"%1\"").arg(QLatin1String(kSvgFontFamilies)));
    return text.toUtf8();
}
} // namespace

std::vector<QByteArray> sheetIndexFiles(const SheetIndexContent &content,
                                        const SheetIndexLayout &layout,
                                        const SheetIndexPlan &plan, PictureFormat format,
                                        const std::atomic<bool> *stop) {
    const QSizeF paper = paperSize(layout);
    const int pages = plan.pages(layout);
    std::vector<QByteArray> files;
    auto stopped = [stop] { return stop && stop->load(); };
    if (format == PictureFormat::Pdf) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(layout.a3 ? QPageSize::A3 : QPageSize::A4));
        pdf.setPageOrientation(layout.portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setResolution(720);
        pdf.setTitle(layout.title);
        pdf.setCreator(QStringLiteral("Gridvane"));
        QPainter p;
        if (!p.begin(&pdf))
            return {};
        for (int page = 0; page < pages && !stopped(); ++page) {
            if (page)
                pdf.newPage();
            p.save();
            p.scale(10, 10); // 720 units an inch: ten to the point
            paintSheetIndex(p, content, layout, plan, page, stop);
            p.restore();
        }
        p.end();
        if (stopped())
            return {};
        files.push_back(bytes);
        return files;
    }
    for (int page = 0; page < pages; ++page) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (format == PictureFormat::Png) {
            const double scale = kPictureDpi / 72.0;
            QImage image(static_cast<int>(std::lround(paper.width() * scale)),
                         static_cast<int>(std::lround(paper.height() * scale)),
                         QImage::Format_RGB32);
            const int dotsPerMetre = static_cast<int>(std::lround(kPictureDpi / 0.0254));
            image.setDotsPerMeterX(dotsPerMetre);
            image.setDotsPerMeterY(dotsPerMetre);
            image.fill(Qt::white);
            {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing, true);
                p.scale(scale, scale);
                paintSheetIndex(p, content, layout, plan, page, stop);
            }
            if (stopped() || !image.save(&buffer, "PNG"))
                return {};
        } else {
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setSize(paper.toSize());
            svg.setViewBox(QRectF(QPointF(0, 0), paper));
            svg.setResolution(72);
            svg.setTitle(layout.title);
            QPainter p;
            if (!p.begin(&svg))
                return {};
            paintSheetIndex(p, content, layout, plan, page, stop);
            p.end();
            if (stopped())
                return {};
            bytes = withPortableFonts(bytes);
        }
        files.push_back(bytes);
    }
    return files;
}

QStringList sheetIndexPaths(const QString &path, int files) {
    QStringList paths{path};
    const QFileInfo info(path);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int k = 2; k <= files; ++k)
        paths << QStringLiteral("%1-%2%3").arg(stem).arg(k).arg(suffix);
    return paths;
}

} // namespace gridvane
