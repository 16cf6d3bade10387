/*
 * Maps sheets and area rings from degrees to pixels through MapView, a local equirectangular
 * projection whose longitude scale is shrunk by the cosine of the centre latitude. SheetMapPainter
 * paints in layers: white ground, outlined sheets in two batches with their numbers, one image
 * holding every sheet too narrow to outline, the graticule, then the area's rings. SheetMapView
 * holds one MapScene and one MapView. It refits the view on setScene and on resize until the user
 * zooms or pans. Wheel and drag become new views through zoomedAbout and placing, and hover and
 * double-click hit-test with sheetAt, which inverts the same projection.
 */
#include "pages/sheet_map.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace gridvane {

namespace {
// Radians per degree; xStretch turns the centre latitude into radians for std::cos.
constexpr double kDegree = M_PI / 180;

// Graticule steps in minutes: the first that leaves lines this far apart is used.
constexpr int kStepsInMinutes[] = {1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1200, 1800};
// The smallest gap in pixels allowed between neighbouring graticule lines, checked on the narrower
// longitude spacing.
constexpr double kGraticuleSpacing = 70; // pixels

} // namespace

// Whole degrees and leftover minutes are split from the absolute value, and the sign goes back in
// front. So -195 gives "-3°15′" rather than a negative minute part, and the minute part with its
// prime is left off when it is zero (120 gives "2°").
QString SheetMapPainter::angleLabel(long minutes) {
    const bool negative = minutes < 0;
    minutes = std::labs(minutes);
    QString text = QString::number(minutes / 60) + QChar(0x00B0);
    if (minutes % 60)
        text += QString::number(minutes % 60) + QChar(0x2032);
    return negative ? QLatin1Char('-') + text : text;
}

// Each candidate step is turned into pixels using the latitude scale times xStretch, which never
// exceeds 1, so longitude lines, the closer pair, still clear the gap. Example: 600 px/° at 60°
// latitude gives 10 px/′ times 0.5, so 10′ is 50 px and 15′ (75 px) is chosen. If none fits, the
// largest step, 1800′, is used.
int SheetMapPainter::graticuleStep(const MapView &view) {
    const double pixelsPerMinute = view.pixelsPerDegree / 60;
    for (int s : kStepsInMinutes)
        if (s * pixelsPerMinute * std::min(1.0, view.xStretch()) >= kGraticuleSpacing)
            return s;
    return kStepsInMinutes[std::size(kStepsInMinutes) - 1];
}

// Starts at the first multiple of step at or above `from` and stops at the last one not above
// `to`; ceil also rounds negative values upward. Example: 116.1° to 116.9° at 30′: 6966/30 =
// 232.2, ceil 233, so 6990′ (116.5°); 7020′ exceeds 7014′, so one line. The result is empty when
// from > to.
std::vector<long> SheetMapPainter::graticuleLines(double from, double to, int step) {
    std::vector<long> minutes;
    for (long m = static_cast<long>(std::ceil(from * 60 / step)) * step; m <= to * 60; m += step)
        minutes.push_back(m);
    return minutes;
}

namespace {
// The degree range comes from the bottom-left and top-right pixels, because pixel y grows downward
// while latitude grows upward. Both axes use one step, and save/restore keeps this pen and font
// out of the later layers.
void drawGraticule(QPainter &p, const MapView &view, QSizeF size, bool labels) {
    const QPointF low = view.toDegrees(QPointF(0, size.height()), size);
    const QPointF high = view.toDegrees(QPointF(size.width(), 0), size);
    const int step = SheetMapPainter::graticuleStep(view);
    p.save();
    p.setPen(QPen(QColor(200, 200, 200), 0));
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    for (long m : SheetMapPainter::graticuleLines(low.x(), high.x(), step)) {
        // toPixel's x does not depend on the latitude given, so 0 serves for every vertical line.
        const double x = view.toPixel(QPointF(m / 60.0, 0), size).x();
        // Set again for each line because drawing a label switches to the darker text pen.
        p.setPen(QPen(QColor(200, 200, 200), 0));
        p.drawLine(QPointF(x, 0), QPointF(x, size.height()));
        if (labels) {
            p.setPen(QColor(90, 90, 90));
            // Longitude labels run along the bottom edge; latitude labels along the left edge.
            p.drawText(QPointF(x + 2, size.height() - 3), SheetMapPainter::angleLabel(m));
        }
    }
    for (long m : SheetMapPainter::graticuleLines(low.y(), high.y(), step)) {
        const double y = view.toPixel(QPointF(0, m / 60.0), size).y();
        p.setPen(QPen(QColor(200, 200, 200), 0));
        p.drawLine(QPointF(0, y), QPointF(size.width(), y));
        if (labels) {
            p.setPen(QColor(90, 90, 90));
            p.drawText(QPointF(2, y - 2), SheetMapPainter::angleLabel(m));
        }
    }
    p.restore();
}
} // namespace

// Bounds start inverted at ±infinity so the first point sets each. With no sheets and no rings, w
// stays +inf and e -inf, the test fails and a null rectangle is returned. The rectangle's top is
// the southern edge in degrees, so its height is positive.
QRectF MapScene::extent() const {
    double w = INFINITY, s = INFINITY, e = -INFINITY, n = -INFINITY;
    for (const MapSheet &m : sheets) {
        w = std::min(w, m.west);
        s = std::min(s, m.south);
        e = std::max(e, m.east);
        n = std::max(n, m.north);
    }
    for (const auto &ring : rings)
        for (const QPointF &q : ring) {
            w = std::min(w, q.x());
            s = std::min(s, q.y());
            e = std::max(e, q.x());
            n = std::max(n, q.y());
        }
    if (!(w <= e && s <= n))
        return {};
    return QRectF(QPointF(w, s), QPointF(e, n));
}

// The 0.05 floor keeps toDegrees from dividing by a near-zero scale near the poles: 60° gives 0.5,
// while 89° (cos ≈ 0.017) is raised to 0.05.
double MapView::xStretch() const {
    return std::max(0.05, std::cos(centre.y() * kDegree));
}

// The view centre lands in the middle of size. Latitude is subtracted because pixel y increases
// downward; toDegrees below is the exact inverse for the same view and size.
QPointF MapView::toPixel(QPointF d, QSizeF size) const {
    return {size.width() / 2 + (d.x() - centre.x()) * pixelsPerDegree * xStretch(),
            size.height() / 2 - (d.y() - centre.y()) * pixelsPerDegree};
}

QPointF MapView::toDegrees(QPointF px, QSizeF size) const {
    return {centre.x() + (px.x() - size.width() / 2) / (pixelsPerDegree * xStretch()),
            centre.y() - (px.y() - size.height() / 2) / pixelsPerDegree};
}

// Only the centre changes; the scale is copied. Zeroing x on the line below is harmless because
// xStretch reads only the latitude, and v.xStretch() then uses the new latitude.
MapView MapView::placing(QPointF place, QPointF pixel, QSizeF size) const {
    MapView v = *this;
    // The latitude first (it decides the stretch of longitudes), then the longitude.
    v.centre = QPointF(0, place.y() - (size.height() / 2 - pixel.y()) / pixelsPerDegree);
    v.centre.setX(place.x() - (pixel.x() - size.width() / 2) / (pixelsPerDegree * v.xStretch()));
    return v;
}

// The scale is clamped to 0.01 to 1e7 pixels per degree so repeated wheel turns cannot drive it to
// zero or infinity. The place is read through the old view before placing puts it back under the
// same pixel at the new scale.
MapView MapView::zoomedAbout(QPointF pixel, double factor, QSizeF size) const {
    MapView v = *this;
    v.pixelsPerDegree = std::clamp(pixelsPerDegree * factor, 1e-2, 1e7);
    return v.placing(toDegrees(pixel, size), pixel, size);
}

// A null extent (width and height both zero, a single point included) or an empty size gives the
// default view: centre (0, 0), 100 px/°. xStretch here uses the extent's centre latitude just set.
// Example: a 2° × 1° extent at 60° in 400 × 300 px: byWidth = 360/(2 × 0.5) = 360, byHeight =
// 270/1 = 270, so 270. A zero span on one axis leaves the other to decide.
MapView MapView::fitting(const QRectF &extent, QSizeF size) {
    MapView v;
    if (extent.isNull() || size.isEmpty())
        return v;
    v.centre = extent.center();
    const double margin = 0.9;
    const double byWidth =
        extent.width() > 0 ? size.width() * margin / (extent.width() * v.xStretch()) : INFINITY;
    const double byHeight = extent.height() > 0 ? size.height() * margin / extent.height() : INFINITY;
    v.pixelsPerDegree = std::min(byWidth, byHeight);
    if (!std::isfinite(v.pixelsPerDegree))
        v.pixelsPerDegree = 100;
    return v;
}

// Function-local statics, so the returned references stay valid for the program's lifetime; paint
// keeps pointers to them.
const QColor &SheetMapPainter::wholeFill() {
    static const QColor c(198, 230, 190);
    return c;
}
const QColor &SheetMapPainter::cutFill() {
    static const QColor c(255, 228, 181);
    return c;
}
const QColor &SheetMapPainter::boundaryPen() {
    static const QColor c(200, 30, 30);
    return c;
}

// Layer order matters: the tint image goes over the outlined sheets and numbers, the graticule
// over all sheets, and the rings last. The painter state is saved and restored around everything.
void SheetMapPainter::paint(QPainter &p, const MapScene &scene, const MapView &view, QSizeF size,
                            Parts parts) {
    p.save();
    p.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    const QRectF frame(QPointF(0, 0), size);
    // The projection is linear, so projecting (0, 0) once and adding degrees times these scales
    // gives the same corners as toPixel, without a call per sheet.
    const double ppdX = view.pixelsPerDegree * view.xStretch(), ppdY = view.pixelsPerDegree;
    const QPointF origin = view.toPixel(QPointF(0, 0), size);

    // Sheets too small to outline are a tint, set pixel by pixel in one image.
    QImage tint;
    const QRgb wholeTint = wholeFill().darker(115).rgb(), cutTint = cutFill().darker(115).rgb();
    const QRgb wholeFillRgb = wholeFill().rgb(), cutFillRgb = cutFill().rgb();
    const QRgb wholeEdge = QColor(70, 130, 70).rgb(), cutEdge = QColor(200, 130, 40).rgb();
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    const QPen wholePen(QColor(70, 130, 70), 0), cutPen(QColor(200, 130, 40), 0, Qt::DashLine);
    // Outlined sheets are drawn in two batches (whole, cut), their numbers after them; a number
    // is measured only where it might fit.
    QVector<QRectF> whole, cut;
    // Pointers into scene.sheets' numbers; they stay valid because the scene is not touched until
    // the labels are drawn.
    std::vector<std::pair<QRectF, const QString *>> labels;
    const double digit = metrics.horizontalAdvance(QLatin1Char('0'));
    const double lineHeight = metrics.height() + 2;
    for (const MapSheet &s : scene.sheets) {
        const double left = origin.x() + s.west * ppdX, right = origin.x() + s.east * ppdX;
        const double top = origin.y() - s.north * ppdY, bottom = origin.y() - s.south * ppdY;
        // Sheets wholly off the picture are skipped; partly visible ones go on.
        if (right < 0 || left > size.width() || bottom < 0 || top > size.height())
            continue;
        // The tint image is made only when the first such sheet appears, sized up to whole pixels
        // and cleared to transparent so only painted sheets cover the outlines below.
        if (right - left < kPaintAbove) {
            if (tint.isNull()) {
                tint = QImage(static_cast<int>(std::ceil(size.width())),
                              static_cast<int>(std::ceil(size.height())),
                              QImage::Format_ARGB32_Premultiplied);
                tint.fill(Qt::transparent);
            }
            // Under kOutlineAbove a tint; above it the fill with its outline's top row and left
            // column (the neighbours draw the others). An outlined sheet owns the pixels whose
            // corners round into it, so that neighbours share none: a sheet's fill never lands
            // on the edge its neighbour drew (which left only the columns' edges, as stripes).
            const bool outlined = right - left >= kOutlineAbove;
            // Rounding makes two sheets that share an edge coordinate agree on the boundary
            // column; tint-only sheets use floor and ceil to cover every pixel they touch.
            // Example: left 10.4, right 13.6 (3.2 px, tint) covers columns 10–13; left 10.4, right
            // 15.6 (5.2 px, outlined) covers 10–15, with its edge on column 10.
            auto pixel = [outlined](double v) {
                return static_cast<int>(outlined ? std::lround(v) : std::floor(v));
            };
            // Each sheet gets at least one column and one row even when it rounds to nothing,
            // clipped to the image.
            const int x0 = std::max(0, pixel(left)),
                      x1 = std::min(tint.width(),
                                    std::max(x0 + 1, outlined ? pixel(right)
                                                              : static_cast<int>(std::ceil(right))));
            const int y0 = std::max(0, pixel(top)),
                      y1 = std::min(tint.height(),
                                    std::max(y0 + 1, outlined ? pixel(bottom)
                                                              : static_cast<int>(std::ceil(bottom))));
            const QRgb colour = s.inside ? wholeTint : cutTint;
            const QRgb fill = s.inside ? wholeFillRgb : cutFillRgb;
            const QRgb edge = s.inside ? wholeEdge : cutEdge;
            for (int y = y0; y < y1; ++y) {
                auto *line = reinterpret_cast<QRgb *>(tint.scanLine(y));
                if (!outlined) {
                    std::fill(line + x0, line + x1, colour);
                } else if (y == pixel(top) || (y == 0 && top < 0)) {
                    std::fill(line + x0, line + x1, edge);
                } else {
                    std::fill(line + x0, line + x1, fill);
                    // The left column gets the edge only when it is the sheet's own, not one cut
                    // by the picture's left border.
                    if (x0 == pixel(left))
                        line[x0] = edge;
                }
            }
            continue;
        }
        const QRectF r(QPointF(left, top), QPointF(right, bottom));
        (s.inside ? whole : cut).push_back(r);
        const QRectF visible = r.intersected(frame);
        // Cheap tests come first: the height, and a lower bound of 0.6 digit widths per character.
        // Only then is the number measured, and it needs 4 px to spare.
        if (parts.numbers && visible.height() > lineHeight &&
            visible.width() > digit * s.number.size() * 0.6 &&
            metrics.horizontalAdvance(s.number) + 4 < visible.width())
            labels.push_back({visible, &s.number});
    }
    // One drawRects call per batch, with brush and pen taken through the tuple's pointers.
    for (const auto &[rects, fill, pen] :
         {std::tuple(&whole, &wholeFill(), &wholePen), std::tuple(&cut, &cutFill(), &cutPen)}) {
        p.setBrush(*fill);
        p.setPen(*pen);
        p.drawRects(*rects);
    }
    p.setPen(QColor(40, 40, 40));
    for (const auto &[r, number] : labels)
        p.drawText(r, Qt::AlignCenter, *number);
    if (!tint.isNull())
        p.drawImage(QPointF(0, 0), tint);

    if (parts.graticule)
        drawGraticule(p, view, size, parts.graticuleLabels);

    // The area's own polygons on top, holes and all.
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const auto &ring : scene.rings) {
        // Empty rings are skipped; closeSubpath joins each ring's last vertex back to its first.
        if (ring.empty())
            continue;
        QPolygonF polygon;
        polygon.reserve(static_cast<int>(ring.size()));
        for (const QPointF &q : ring)
            polygon << view.toPixel(q, size);
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    // Antialiasing is turned on only here, after the sheets, so rectangles and the tint stay
    // pixel-sharp.
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(boundaryPen(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.restore();
}

SheetMapView::SheetMapView(QWidget *parent) : QWidget(parent) {
    // Tracking sends mouseMoveEvent without a button held, which the hover tooltip needs.
    setMouseTracking(true);
    // paint fills the whole widget white, so Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// m_fitted stays false while the widget has no size yet, so resizeEvent fits the scene once it
// gets one. m_moved is cleared so later resizes keep refitting.
void SheetMapView::setScene(MapScene scene) {
    m_scene = std::move(scene);
    m_view = MapView::fitting(m_scene.extent(), size());
    m_fitted = !size().isEmpty();
    m_moved = false;
    update();
}

// Every view set from outside or by the user counts as moved, which stops automatic refitting.
void SheetMapView::setView(const MapView &view) {
    m_view = view;
    m_moved = true;
    update();
}

// The first sheet in scene order that contains the point wins. The intervals are half-open, so a
// point on a shared edge belongs only to the sheet east or north of it.
std::optional<size_t> SheetMapView::sheetAt(QPointF pixel) const {
    const QPointF d = m_view.toDegrees(pixel, size());
    for (size_t i = 0; i < m_scene.sheets.size(); ++i) {
        const MapSheet &s = m_scene.sheets[i];
        if (d.x() >= s.west && d.x() < s.east && d.y() >= s.south && d.y() < s.north)
            return i;
    }
    return std::nullopt;
}

void SheetMapView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    SheetMapPainter::paint(p, m_scene, m_view, size());
}

void SheetMapView::resizeEvent(QResizeEvent *) {
    // Until the user zooms or pans, the whole scene stays fitted to the widget, whatever size
    // its window is given (a scene set before the widget had a size included).
    if ((!m_fitted || !m_moved) && !size().isEmpty()) {
        m_view = MapView::fitting(m_scene.extent(), size());
        m_fitted = true;
    }
}

void SheetMapView::wheelEvent(QWheelEvent *e) {
    // Each unit of wheel delta multiplies the scale by 1.0015: a 120-unit notch gives about 1.197,
    // roughly 20%; negative deltas zoom out by the reciprocal.
    const double factor = std::pow(1.0015, e->angleDelta().y());
    setView(m_view.zoomedAbout(e->position(), factor, size()));
    e->accept();
}

void SheetMapView::mousePressEvent(QMouseEvent *e) {
    // Only the left button starts a drag.
    if (e->button() == Qt::LeftButton)
        m_dragFrom = e->position();
}

void SheetMapView::mouseMoveEvent(QMouseEvent *e) {
    if (m_dragFrom && (e->buttons() & Qt::LeftButton)) {
        // The place under the press follows the cursor.
        const QPointF place = m_view.toDegrees(*m_dragFrom, size());
        m_dragFrom = e->position();
        setView(m_view.placing(place, e->position(), size()));
        return;
    }
    // The tooltip shows the sheet number and whether the sheet is wholly or only partly inside the
    // area; leaving all sheets hides it.
    if (auto i = sheetAt(e->position())) {
        const MapSheet &s = m_scene.sheets[*i];
        QToolTip::showText(e->globalPosition().toPoint(),
                           s.number + (s.inside ? QStringLiteral("　完全在测区内")
                                                : QStringLiteral("　部分在测区内")),
                           this);
    } else {
        QToolTip::hideText();
    }
}

void SheetMapView::mouseReleaseEvent(QMouseEvent *) {
    // Releasing any button ends the drag.
    m_dragFrom.reset();
}

void SheetMapView::mouseDoubleClickEvent(QMouseEvent *e) {
    // Nothing is emitted when the double-click lands outside every sheet.
    if (auto i = sheetAt(e->position()))
        emit sheetActivated(m_scene.sheets[*i].number);
}

} // namespace gridvane
