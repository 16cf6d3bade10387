/*
 * Draws a fixed 426 × 290 chart scaled uniformly into the widget: a title, a table of the eight
 * scales with their spans and example numbers, and either the new division's grid or the old
 * division's tree beside it. Spans and per-side counts come from ScaleTable, with scale index k
 * from 1 (1:1,000,000) to 8. Every text goes through drawFitted, which shrinks the font until the
 * text fits its box and records it. paintEvent clears that record first, so captions() describes
 * only the last paint.
 */
#include "pages/standards_pages.h"

#include "numbering/convert.h"
#include "numbering/scale_table.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace gridvane {

// Degrees and minutes are truncated; seconds keep their fraction, and zero parts are left out.
// Example: 6750 s gives deg 1, rest 3150, min 52, sec 30, so "1°52′30″"; 112.5 s gives "1′52.5″".
// Zero seconds give an empty string.
QString spanText(double seconds) {
    int deg = static_cast<int>(seconds / 3600);
    double rest = seconds - deg * 3600.0;
    int min = static_cast<int>(rest / 60);
    double sec = rest - min * 60.0;
    QString s;
    if (deg)
        s += QString::number(deg) + QStringLiteral("°");
    if (min)
        s += QString::number(min) + QStringLiteral("′");
    if (sec > 0)
        s += QString::number(sec) + QStringLiteral("″");
    return s;
}

// k counts from 1, in the order the table lists the scales.
QString shortScaleName(int k) {
    static const char *const names[] = {"1：100万", "1：50万",  "1：25万", "1：10万",
                                        "1：5万",   "1：2.5万", "1：1万",  "1：5千"};
    return QString::fromUtf8(names[k - 1]);
}

namespace {
// The example sheets of the format help: the south-east sheet of K49 at every scale.
QString exampleNew(int k) {
    // Row and column are both the per-side count of sheets, the last row and column. For k = 4
    // with its 12 × 12 grid this gives "K49", the scale letter, then "012012".
    int n = ScaleTable::perMillion(k);
    return QStringLiteral("K49%1%2%3")
        .arg(QChar(ScaleTable::letter(k)))
        .arg(n, 3, 10, QLatin1Char('0'))
        .arg(n, 3, 10, QLatin1Char('0'));
}
QString exampleOld(int k) {
    // ConvertTH writes the old number into `old` through its reference parameter.
    std::string th = exampleNew(k).toStdString(), old;
    ConvertTH(th, old);
    return QString::fromStdString(old);
}
} // namespace

StandardsChart::StandardsChart(bool newStandard, QWidget *parent)
    : QWidget(parent), m_new(newStandard) {
    // Half the natural size, 213 × 145, the smallest the chart may be squeezed to.
    setMinimumSize(naturalSize() / 2);
}

void StandardsChart::mouseDoubleClickEvent(QMouseEvent *) {
    emit doubleClicked();
}

void StandardsChart::paintEvent(QPaintEvent *) {
    QPainter p(this);
    m_captions.clear();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(rect(), Qt::white);
    const QSize n = naturalSize();
    // The same scale on both axes keeps the chart's proportions; the translate centres it.
    // Example: an 852 × 400 widget gives s = min(2, 1.379) = 1.379, so the chart is about 587 wide
    // with 132 on each side.
    double s = std::min(width() / double(n.width()), height() / double(n.height()));
    p.translate((width() - n.width() * s) / 2, (height() - n.height() * s) / 2);
    p.scale(s, s);

    QFont title = font();
    title.setPixelSize(14);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(150, 0, 0));
    drawFitted(p, QRectF(0, 2, n.width(), 20), Qt::AlignHCenter,
               m_new ? QStringLiteral("新分幅编号标准") : QStringLiteral("旧分幅编号标准"));
    drawTable(p, QRectF(4, 26, 230, 258));
    if (m_new)
        drawNewGrid(p, QRectF(240, 26, 182, 258));
    else
        drawOldTree(p, QRectF(240, 26, 182, 258));
}

// Nine rows, the heading and one per scale, each 258/9 ≈ 28.7 units high. cols holds the x of the
// five vertical lines; the last column runs to the area's width.
void StandardsChart::drawTable(QPainter &p, const QRectF &a) {
    const QString heads[4] = {QStringLiteral("比例尺"), QStringLiteral("经差"),
                              QStringLiteral("纬差"), QStringLiteral("图号示例")};
    const double cols[5] = {0, 50, 92, 128, a.width()};
    const double rowH = a.height() / 9;
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(QPen(QColor(80, 80, 80), 0.8));
    p.setBrush(Qt::NoBrush);
    // The heading row is shaded before the grid lines so the lines stay visible over it.
    p.fillRect(QRectF(a.left(), a.top(), a.width(), rowH), QColor(225, 235, 250));
    for (int r = 0; r <= 9; ++r)
        p.drawLine(QPointF(a.left(), a.top() + r * rowH), QPointF(a.right(), a.top() + r * rowH));
    for (double c : cols)
        p.drawLine(QPointF(a.left() + c, a.top()), QPointF(a.left() + c, a.bottom()));
    p.setPen(Qt::black);
    for (int c = 0; c < 4; ++c)
        drawFitted(p, QRectF(a.left() + cols[c], a.top(), cols[c + 1] - cols[c], rowH),
                   Qt::AlignCenter, heads[c]);
    for (int k = 1; k <= 8; ++k) {
        const double y = a.top() + k * rowH;
        const QString cells[4] = {shortScaleName(k), spanText(ScaleTable::lonSpan(k)),
                                  spanText(ScaleTable::latSpan(k)),
                                  m_new ? exampleNew(k) : exampleOld(k)};
        for (int c = 0; c < 4; ++c)
            drawFitted(p, QRectF(a.left() + cols[c], y, cols[c + 1] - cols[c], rowH),
                       Qt::AlignCenter, cells[c]);
    }
}

// Boxes and links are laid out at fixed offsets in chart units, top to bottom: the 1:1,000,000
// box, the three scales split directly from it, then the finer ones.
void StandardsChart::drawOldTree(QPainter &p, const QRectF &a) {
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    auto box = [&](const QRectF &r, const QString &text, const QColor &fill) {
        p.setPen(QPen(QColor(60, 60, 60), 0.8));
        p.setBrush(fill);
        p.drawRoundedRect(r, 3, 3);
        p.setPen(Qt::black);
        drawFitted(p, r, Qt::AlignCenter, text);
    };
    // The number of child sheets in a parent: the ratio of their per-side counts (integer
    // division), squared.
    auto parts = [](int k, int parentK) {
        int n = ScaleTable::perMillion(k) / ScaleTable::perMillion(parentK);
        return n * n;
    };
    auto link = [&](QPointF from, QPointF to) {
        p.setPen(QPen(QColor(0, 90, 160), 0.8));
        p.drawLine(from, to);
    };
    const double w = 78, h = 28; // two lines: the count, then the scale
    const QColor top(255, 230, 200), mid(220, 240, 220), low(230, 230, 250);
    QRectF million(a.left() + (a.width() - w) / 2, a.top() + 4, w, h);
    box(million, shortScaleName(1), top);
    // 1:1,000,000 into 1:500,000, 1:250,000 and 1:100,000.
    const int firstLevel[3] = {2, 3, 4};
    QRectF level1[3];
    for (int i = 0; i < 3; ++i) {
        // The three boxes share the width in thirds with 2 units of gap on each side, and each is
        // linked from the bottom centre of the 1:1,000,000 box.
        level1[i] = QRectF(a.left() + i * (a.width() / 3) + 2, a.top() + 50, a.width() / 3 - 4, h);
        link(QPointF(million.center().x(), million.bottom()),
             QPointF(level1[i].center().x(), level1[i].top()));
        box(level1[i],
            QStringLiteral("%1幅\n%2")
                .arg(parts(firstLevel[i], 1))
                .arg(shortScaleName(firstLevel[i])),
            mid);
    }
    // 1:100,000 into 1:50,000 and 1:10,000.
    QRectF fifty(a.left() + 2, a.top() + 110, a.width() / 2 - 4, h);
    QRectF ten(a.left() + a.width() / 2 + 2, a.top() + 110, a.width() / 2 - 4, h);
    // Both 1:50,000 and 1:10,000 hang from level1[2], the 1:100,000 box (firstLevel[2] is 4).
    link(QPointF(level1[2].center().x(), level1[2].bottom()),
         QPointF(fifty.center().x(), fifty.top()));
    link(QPointF(level1[2].center().x(), level1[2].bottom()), QPointF(ten.center().x(), ten.top()));
    box(fifty, QStringLiteral("%1幅\n%2").arg(parts(5, 4)).arg(shortScaleName(5)), low);
    box(ten, QStringLiteral("%1幅\n%2").arg(parts(7, 4)).arg(shortScaleName(7)), low);
    // The third row hangs 1:25,000 under 1:50,000 and 1:5,000 under 1:10,000.
    QRectF quarter(fifty.left(), a.top() + 170, fifty.width(), h);
    QRectF fiveK(ten.left(), a.top() + 170, ten.width(), h);
    link(QPointF(fifty.center().x(), fifty.bottom()), QPointF(quarter.center().x(), quarter.top()));
    link(QPointF(ten.center().x(), ten.bottom()), QPointF(fiveK.center().x(), fiveK.top()));
    box(quarter, QStringLiteral("%1幅\n%2").arg(parts(6, 5)).arg(shortScaleName(6)), low);
    box(fiveK, QStringLiteral("%1幅\n%2").arg(parts(8, 7)).arg(shortScaleName(8)), low);
    p.setPen(QColor(90, 90, 90));
    drawFitted(p, QRectF(a.left(), a.top() + 200, a.width(), 56),
               Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("旧图号在上一级图号后加“-”及编号，\n例：K-49-144-(64)-d"));
}

void StandardsChart::drawNewGrid(QPainter &p, const QRectF &a) {
    QFont f = font();
    f.setPixelSize(10);
    p.setFont(f);
    // A 1:1,000,000 sheet and the grid of 12 x 12 sheets of 1:100,000 in it.
    const double side = 120;
    // 120 × 80 units, the 3:2 shape of a 6° × 4° sheet; the eleven inner lines each way give the
    // 12 × 12 cells.
    QRectF sheet(a.left() + (a.width() - side) / 2, a.top() + 6, side, side * 2 / 3);
    p.fillRect(sheet, QColor(255, 248, 225));
    p.setPen(QPen(QColor(200, 200, 200), 0.5));
    for (int i = 1; i < 12; ++i) {
        p.drawLine(QPointF(sheet.left() + i * sheet.width() / 12, sheet.top()),
                   QPointF(sheet.left() + i * sheet.width() / 12, sheet.bottom()));
        p.drawLine(QPointF(sheet.left(), sheet.top() + i * sheet.height() / 12),
                   QPointF(sheet.right(), sheet.top() + i * sheet.height() / 12));
    }
    p.setPen(QPen(QColor(150, 0, 0), 1.2));
    p.drawLine(sheet.center().x(), sheet.top(), sheet.center().x(), sheet.bottom());
    p.drawLine(sheet.left(), sheet.center().y(), sheet.right(), sheet.center().y());
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(sheet);
    p.setPen(Qt::black);
    drawFitted(p, QRectF(sheet.left(), sheet.bottom() + 2, sheet.width(), 14), Qt::AlignCenter,
               QStringLiteral("1：100万图幅（6° × 4°）"));
    double y = sheet.bottom() + 22;
    // One row for each of scales 2 to 8, 15 units apart, with the per-side count written twice.
    for (int k = 2; k <= 8; ++k) {
        int n = ScaleTable::perMillion(k);
        drawFitted(p, QRectF(a.left(), y, a.width(), 14), Qt::AlignCenter,
                   QStringLiteral("%1　%2 × %3 幅").arg(shortScaleName(k)).arg(n).arg(n));
        y += 15;
    }
    p.setPen(QColor(90, 90, 90));
    drawFitted(p, QRectF(a.left(), y + 2, a.width(), 30), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("新图号：行号、列号、比例尺代码、\n三位行号、三位列号"));
}

// The font is reduced until the text's bounding rectangle, word wrap included, fits the box.
// Pixel-sized fonts drop by 1 px down to 5 px; point-sized fonts, whose pixelSize is -1, drop by
// 0.5 pt down to 4 pt. The caption is recorded with the font actually used, and the caller's font
// is restored afterwards.
void StandardsChart::drawFitted(QPainter &p, const QRectF &box, int flags, const QString &text) {
    // The chart's fonts are set in pixels, but the family is the desktop's: a caption that would
    // not fit its box in that family is drawn smaller rather than cut, so no figure is lost.
    const QFont wanted = p.font();
    QFont f = wanted;
    auto fits = [&] {
        const QRectF need = QFontMetricsF(f).boundingRect(box, flags, text);
        return need.width() <= box.width() && need.height() <= box.height();
    };
    while (!fits()) {
        if (f.pixelSize() > 5)
            f.setPixelSize(f.pixelSize() - 1);
        else if (f.pixelSize() <= 0 && f.pointSizeF() > 4)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        else
            break;
    }
    p.setFont(f);
    p.drawText(box, flags, text);
    m_captions.push_back(Caption{box, text, f, flags});
    p.setFont(wanted);
}

} // namespace gridvane
