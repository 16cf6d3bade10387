#include "pages/sheet_index_picture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

namespace gridvane {

namespace {
// The page's parts, in points.
constexpr double kMargin = 36;
constexpr double kTitleHeight = 30, kSubtitleHeight = 18;
constexpr double kLonLabelBand = 14, kLatLabelBand = 42;
constexpr double kFooterHeight = 34;

// A font `points` high in the page's units (points). Qt sizes a point by the device's
// resolution and the painter's scale comes on top, so the device's share is taken out.
QFont sized(const QPainter &p, const QFont &base, double points, bool bold = false) {
    QFont font = base;
    const int dpi = p.device() ? p.device()->logicalDpiY() : 72;
    font.setPointSizeF(points * 72.0 / (dpi > 0 ? dpi : 72));
    font.setBold(bold);
    return font;
}

// "50 000", "1 000 000": the denominator in groups of three, as printed maps write it.
QString groupedDenominator(int denominator) {
    QString digits = QString::number(denominator), grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            grouped += QLatin1Char(' ');
        grouped += digits[i];
    }
    return grouped;
}

// The labels of the graticule lines, outside the map's frame: longitudes above and below it,
// latitudes left and right of it.
void labelFrame(QPainter &p, const QRectF &frame, const MapView &view) {
    const QSizeF size = frame.size();
    const int step = SheetMapPainter::graticuleStep(view);
    const QPointF low = view.toDegrees(QPointF(0, size.height()), size);
    const QPointF high = view.toDegrees(QPointF(size.width(), 0), size);
    p.save();
    p.setFont(sized(p, p.font(), 7.5));
    const QFontMetricsF metrics(p.font());
    p.setPen(QPen(Qt::black, 0.6));
    const double tick = 4;
    for (long m : SheetMapPainter::graticuleLines(low.x(), high.x(), step)) {
        const double x = frame.left() + view.toPixel(QPointF(m / 60.0, 0), size).x();
        const QString text = SheetMapPainter::angleLabel(m);
        const double w = metrics.horizontalAdvance(text);
        p.drawLine(QPointF(x, frame.top() - tick), QPointF(x, frame.top()));
        p.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() + tick));
        p.drawText(QPointF(x - w / 2, frame.top() - tick - 2), text);
        p.drawText(QPointF(x - w / 2, frame.bottom() + tick + metrics.ascent()), text);
    }
    for (long m : SheetMapPainter::graticuleLines(low.y(), high.y(), step)) {
        const double y = frame.top() + view.toPixel(QPointF(0, m / 60.0), size).y();
        const QString text = SheetMapPainter::angleLabel(m);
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

// The legend's three entries from `at` (the top left of the first box) to the right.
void legend(QPainter &p, QPointF at) {
    p.save();
    p.setFont(sized(p, p.font(), 8.5));
    const QFontMetricsF metrics(p.font());
    const double boxW = 18, boxH = 11, gap = 6, spacing = 16;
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
    p.setPen(QPen(SheetMapPainter::boundaryPen(), 1.6));
    p.drawLine(QPointF(x, at.y() + boxH / 2), QPointF(x + boxW, at.y() + boxH / 2));
    text(QStringLiteral("测区边界"));
    p.restore();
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

void paintSheetIndex(QPainter &p, const SheetIndexContent &content,
                     const SheetIndexLayout &layout) {
    const QSizeF paper = paperSize(layout);
    p.save();
    p.fillRect(QRectF(QPointF(0, 0), paper), Qt::white);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QFont base = p.font();

    // Title and the sheets' scale.
    p.setPen(Qt::black);
    p.setFont(sized(p, base, 18, true));
    const double width = paper.width() - 2 * kMargin;
    p.drawText(QRectF(kMargin, kMargin, width, kTitleHeight), Qt::AlignCenter, layout.title);
    p.setFont(sized(p, base, 10.5));
    p.drawText(QRectF(kMargin, kMargin + kTitleHeight, width, kSubtitleHeight), Qt::AlignCenter,
               QStringLiteral("1：%1 图幅接图表").arg(groupedDenominator(content.denominator)));

    // The map in its frame.
    const double top = kMargin + kTitleHeight + kSubtitleHeight + 6 + kLonLabelBand;
    const double bottom = paper.height() - kMargin - kFooterHeight - kLonLabelBand;
    const QRectF frame(QPointF(kMargin + kLatLabelBand, top),
                       QPointF(paper.width() - kMargin - kLatLabelBand, bottom));
    const MapScene empty;
    const MapScene &scene = content.scene ? *content.scene : empty;
    const MapView view = MapView::fitting(scene.extent(), frame.size());
    p.save();
    p.translate(frame.topLeft());
    p.setClipRect(QRectF(QPointF(0, 0), frame.size()));
    p.setFont(base);
    SheetMapPainter::paint(p, scene, view, frame.size(), false);
    p.restore();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    labelFrame(p, frame, view);
    northArrow(p, QPointF(frame.right() - 22, frame.top() + 22));

    // Legend on the left, the notes on the right.
    const double footer = bottom + kLonLabelBand + 10;
    legend(p, QPointF(frame.left(), footer));
    p.setFont(sized(p, base, 8.5));
    p.setPen(Qt::black);
    const QString notes = QStringLiteral("坐标系：%1　图幅数：%2　日期：%3")
                              .arg(content.datum)
                              .arg(content.sheets)
                              .arg(content.date.toString(QStringLiteral("yyyy年M月d日")));
    p.drawText(QRectF(frame.left(), footer - 2, frame.width(), 16),
               Qt::AlignRight | Qt::AlignVCenter, notes);
    p.restore();
}

QByteArray sheetIndexBytes(const SheetIndexContent &content, const SheetIndexLayout &layout,
                           PictureFormat format) {
    const QSizeF paper = paperSize(layout);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    switch (format) {
    case PictureFormat::Png: {
        const double scale = kPictureDpi / 72.0;
        QImage image(static_cast<int>(std::lround(paper.width() * scale)),
                     static_cast<int>(std::lround(paper.height() * scale)), QImage::Format_RGB32);
        const int dotsPerMetre = static_cast<int>(std::lround(kPictureDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing, true);
            p.scale(scale, scale);
            paintSheetIndex(p, content, layout);
        }
        if (!image.save(&buffer, "PNG"))
            return {};
        break;
    }
    case PictureFormat::Svg: {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(paper.toSize());
        svg.setViewBox(QRectF(QPointF(0, 0), paper));
        svg.setResolution(72);
        svg.setTitle(layout.title);
        QPainter p;
        if (!p.begin(&svg))
            return {};
        paintSheetIndex(p, content, layout);
        p.end();
        break;
    }
    case PictureFormat::Pdf: {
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
        p.scale(10, 10); // 720 units an inch: ten to the point
        paintSheetIndex(p, content, layout);
        p.end();
        break;
    }
    }
    return bytes;
}

} // namespace gridvane
