/*
 * Draws the window's own pictures in code: a header strip with the program title, two small button
 * icons and an open or closed hand. It also builds a cursor from an image file. Each function
 * paints into a fresh pixmap or image of the size it is given and returns it, so no state is
 * shared between calls.
 */
#include "shell/chrome.h"

#include <QFile>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace gridvane::chrome {

QPixmap headerStrip(int width, int height, bool withContactLine) {
    QPixmap pm(width, height);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs top to bottom from light to darker grey, so each row of the strip is one
    // shade.
    QLinearGradient g(0, 0, 0, height);
    g.setColorAt(0, QColor(236, 236, 236));
    g.setColorAt(0.5, QColor(200, 200, 200));
    g.setColorAt(1, QColor(168, 168, 168));
    p.fillRect(pm.rect(), g);
    QFont f = p.font();
    // The title font scales with the strip height: a 40-pixel strip gives 40 * 11 / 20 = 22-pixel
    // bold text.
    f.setPixelSize(height * 11 / 20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(200, 0, 0));
    QString title = QStringLiteral("Gridvane  国家基本比例尺地形图图号计算");
    p.drawText(QRect(12, 0, width, height), Qt::AlignVCenter | Qt::AlignLeft, title);
    if (withContactLine) {
        // The second line of text starts 16 pixels after the title's measured end, which is 12
        // pixels in from the left.
        int x = 12 + QFontMetrics(f).horizontalAdvance(title) + 16;
        QFont small = f;
        small.setBold(false);
        // At a height of 40 this gives 16-pixel regular text.
        small.setPixelSize(height * 8 / 20);
        p.setFont(small);
        p.setPen(QColor(60, 60, 60));
        // Clear of the close button at the strip's right end.
        const int room = width - 40 - x;
        p.drawText(QRect(x, 0, room, height), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(small).elidedText(QStringLiteral("Gridvane 开发组"), Qt::ElideRight,
                                                  room));
    }
    return pm;
}

QPixmap minimiseIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    // This draws a single bar across the middle half at three quarters of the height: for a size
    // of 16 it runs from (4,12) to (12,12).
    p.drawLine(size / 4, size * 3 / 4, size * 3 / 4, size * 3 / 4);
    return pm;
}

QPixmap closeIcon(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(180, 0, 0), 2));
    p.drawLine(size / 4, size / 4, size * 3 / 4, size * 3 / 4);
    p.drawLine(size * 3 / 4, size / 4, size / 4, size * 3 / 4);
    return pm;
}

QImage handImage(bool closed, int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The hand is drawn on a 32-unit grid scaled to the requested size, so a size of 16 halves
    // every coordinate below.
    p.scale(size / 32.0, size / 32.0);
    QPainterPath hand;
    // Palm.
    hand.addRoundedRect(QRectF(8, 14, 16, 14), 5, 5);
    if (closed) {
        // Knuckles of a closed hand.
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRect(QRectF(8 + i * 4, 10, 4, 7), 2, 2);
        hand.addRoundedRect(QRectF(4, 16, 6, 4), 2, 2);
    } else {
        // Four open fingers and a thumb.
        const double tops[4] = {5, 3, 4, 6};
        for (int i = 0; i < 4; ++i)
            hand.addRoundedRect(QRectF(8 + i * 4, tops[i], 4, 14 - tops[i] + 2), 2, 2);
        QPainterPath thumb;
        thumb.addRoundedRect(QRectF(2, 15, 9, 4), 2, 2);
        QTransform t;
        t.translate(6, 17);
        // The thumb turns 35 degrees about the point (6,17), near where it meets the palm, so it
        // stays attached as it tilts.
        t.rotate(35);
        t.translate(-6, -17);
        hand.addPath(t.map(thumb));
    }
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    // simplified() merges the overlapping rounded rectangles into one outline, so no seams are
    // drawn inside the hand.
    p.drawPath(hand.simplified());
    return img;
}

bool cursorFromFile(const QString &path, QCursor &cursor) {
    // On a missing file or an image that cannot be read, the function returns false and leaves the
    // cursor untouched.
    if (!QFile::exists(path))
        return false;
    QImageReader reader(path);
    QImage img = reader.read();
    if (img.isNull())
        return false;
    // The hotspot is the image centre: a 32 x 32 image gets (16,16).
    cursor = QCursor(QPixmap::fromImage(img), img.width() / 2, img.height() / 2);
    return true;
}

} // namespace gridvane::chrome
