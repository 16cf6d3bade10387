// The survey-area map: its view keeps places where the user's gestures put them, sheets keep
// their shape on the ground, and the picture shows whole and cut sheets apart, the area's
// boundary on top, and a tint without gaps where sheets are too small to outline.
#include "pages/sheet_map.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <cmath>

using namespace gridvane;

namespace {
QImage render(const MapScene &scene, const MapView &view, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    SheetMapPainter::paint(p, scene, view, size);
    return image;
}

// Four 1:50,000 sheets (15' by 10'), two whole and two cut, and a ring across them.
MapScene fourSheets() {
    MapScene scene;
    const double w = 116, s = 39.5, dx = 0.25, dy = 1.0 / 6;
    for (int i = 0; i < 4; ++i) {
        const double west = w + (i % 2) * dx, south = s + (i / 2) * dy;
        scene.sheets.push_back({west, south, west + dx, south + dy,
                                QStringLiteral("J50E0010%1").arg(i), i % 2 == 0});
    }
    scene.rings.push_back({{116.05, 39.55}, {116.45, 39.55}, {116.45, 39.8}, {116.05, 39.8},
                           {116.05, 39.55}});
    return scene;
}
} // namespace

class SheetMapTest : public QObject {
    Q_OBJECT
private slots:
    void zoomKeepsThePlaceUnderTheCursor_data() {
        QTest::addColumn<QPointF>("pixel");
        QTest::addColumn<double>("factor");
        QTest::addColumn<double>("latitude");
        QTest::newRow("in, off centre, mid latitude") << QPointF(37, 250) << 1.8 << 39.7;
        QTest::newRow("out, corner, far north") << QPointF(599, 0) << 0.3 << 52.0;
        QTest::newRow("in a lot, near the equator") << QPointF(310, 20) << 40.0 << 3.5;
        QTest::newRow("out, southern corner") << QPointF(0, 299) << 0.05 << 18.2;
    }
    void zoomKeepsThePlaceUnderTheCursor() {
        QFETCH(QPointF, pixel);
        QFETCH(double, factor);
        QFETCH(double, latitude);
        const QSizeF size(600, 300);
        MapView view;
        view.centre = QPointF(110.3, latitude);
        view.pixelsPerDegree = 250;
        const QPointF before = view.toDegrees(pixel, size);
        const MapView zoomed = view.zoomedAbout(pixel, factor, size);
        const QPointF after = zoomed.toDegrees(pixel, size);
        QVERIFY(std::fabs(after.x() - before.x()) < 1e-9);
        QVERIFY(std::fabs(after.y() - before.y()) < 1e-9);
        QVERIFY(std::fabs(zoomed.pixelsPerDegree - 250 * factor) < 1e-9);
    }

    // A sheet keeps its shape on the ground: at 40° N a 15' by 10' sheet is 15·cos 40° : 10.
    void sheetsKeepTheirGroundShape() {
        MapView view;
        view.centre = QPointF(116.125, 40);
        view.pixelsPerDegree = 1200;
        const QSizeF size(600, 300);
        const QPointF sw = view.toPixel(QPointF(116, 39.9166666), size);
        const QPointF ne = view.toPixel(QPointF(116.25, 40.0833333), size);
        const double ratio = (ne.x() - sw.x()) / (sw.y() - ne.y());
        QVERIFY(std::fabs(ratio - 15 * std::cos(40 * M_PI / 180) / 10) < 1e-3);
        QVERIFY(sw.x() < ne.x() && sw.y() > ne.y()); // east to the right, north up
    }

    void wholeAndCutSheetsAndTheBoundaryAreSeen() {
        const MapScene scene = fourSheets();
        const QSize size(600, 300);
        const MapView view = MapView::fitting(scene.extent(), size);
        const QImage image = render(scene, view, size);
        auto colourNear = [&](const MapSheet &s) {
            // Just inside the sheet's south-west corner, clear of its outline and its number.
            const QPointF corner = view.toPixel(QPointF(s.west, s.south), size);
            return image.pixelColor((corner + QPointF(6, -6)).toPoint());
        };
        QCOMPARE(colourNear(scene.sheets[0]), SheetMapPainter::wholeFill());
        QCOMPARE(colourNear(scene.sheets[1]), SheetMapPainter::cutFill());
        QVERIFY(SheetMapPainter::wholeFill() != SheetMapPainter::cutFill());
        // The boundary is drawn where the ring runs (the middle of its southern edge), red
        // over either fill.
        const QPoint onRing = view.toPixel(QPointF(116.25, 39.55), size).toPoint();
        int redness = -255;
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = image.pixelColor(onRing + QPoint(0, dy));
            redness = std::max(redness, c.red() - std::max(c.green(), c.blue()));
        }
        QVERIFY2(redness > 60, qPrintable(QString::number(redness)));
    }

    // A province's worth of 1:5,000 sheets at small scales: a tint where they are a pixel or two,
    // fills with their outlines where they are a few pixels; either way every pixel of the
    // covered block coloured (no gaps between sheets), nothing outside it.
    void smallSheetsLeaveNoGaps_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("outlined");
        QTest::newRow("tint") << QSize(600, 400) << false;
        QTest::newRow("outlined, set in the image") << QSize(2400, 1600) << true;
    }
    void smallSheetsLeaveNoGaps() {
        QFETCH(QSize, size);
        QFETCH(bool, outlined);
        MapScene scene;
        const double dx = 112.5 / 3600, dy = 75.0 / 3600;
        const int n = 300;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                scene.sheets.push_back({100 + i * dx, 30 + j * dy, 100 + (i + 1) * dx,
                                        30 + (j + 1) * dy, QString(), true});
        MapView view = MapView::fitting(scene.extent(), size);
        const double sheetPixels = dx * view.pixelsPerDegree * view.xStretch();
        QVERIFY(sheetPixels < SheetMapPainter::kPaintAbove);
        QCOMPARE(sheetPixels >= SheetMapPainter::kOutlineAbove, outlined);
        const QImage image = render(scene, view, size);
        const QPointF sw = view.toPixel(QPointF(100, 30), size);
        const QPointF ne = view.toPixel(QPointF(100 + n * dx, 30 + n * dy), size);
        int white = 0, filled = 0;
        for (int y = static_cast<int>(std::ceil(ne.y())) + 1; y < static_cast<int>(sw.y()) - 1; ++y)
            for (int x = static_cast<int>(std::ceil(sw.x())) + 1; x < static_cast<int>(ne.x()) - 1;
                 ++x) {
                const QColor c = image.pixelColor(x, y);
                white += c == QColor(Qt::white);
                filled += c == SheetMapPainter::wholeFill();
            }
        QCOMPARE(white, 0);
        // Outlined sheets show their fill between their edges; a tint has none of it.
        QCOMPARE(filled > 0, outlined);
        if (outlined) {
            // Every row of sheets has its upper edge, not only the columns theirs: down a line
            // through the middle of a column of sheets, an edge row for each sheet (a few may
            // lie under the graticule's lines).
            const int x = static_cast<int>(view.toPixel(QPointF(100 + 150.5 * dx, 30), size).x());
            const QColor edge(70, 130, 70);
            int edges = 0;
            for (int y = static_cast<int>(std::ceil(ne.y())); y <= static_cast<int>(sw.y()); ++y)
                edges += image.pixelColor(x, y) == edge;
            QVERIFY2(edges >= n - 10 && edges <= n + 1, qPrintable(QString::number(edges)));
        }
        QCOMPARE(image.pixelColor(2, static_cast<int>(sw.y()) + 10), QColor(Qt::white));
    }

    void hoverAndDoubleClickFindTheSheet() {
        SheetMapView map;
        map.resize(600, 300);
        map.setScene(fourSheets());
        const MapSheet &third = map.scene().sheets[2];
        const QPointF inThird = map.view().toPixel(
            QPointF((third.west + third.east) / 2, (third.south + third.north) / 2), map.size());
        QCOMPARE(map.sheetAt(inThird), std::optional<size_t>(2));
        QCOMPARE(map.sheetAt(QPointF(1, 1)), std::optional<size_t>());
        QSignalSpy activated(&map, &SheetMapView::sheetActivated);
        QTest::mouseDClick(&map, Qt::LeftButton, Qt::NoModifier, inThird.toPoint());
        QCOMPARE(activated.count(), 1);
        QCOMPARE(activated.at(0).at(0).toString(), third.number);
    }

    // A drag moves the map with the cursor: the place under the press ends under the release.
    void dragPans() {
        SheetMapView map;
        map.resize(600, 300);
        map.setScene(fourSheets());
        const QPoint from(200, 150), to(260, 110);
        const QPointF place = map.view().toDegrees(from, map.size());
        QTest::mousePress(&map, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), map.mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&map, &move);
        QTest::mouseRelease(&map, Qt::LeftButton, Qt::NoModifier, to);
        const QPointF now = map.view().toDegrees(to, map.size());
        QVERIFY(std::fabs(now.x() - place.x()) < 1e-9 && std::fabs(now.y() - place.y()) < 1e-9);
    }
};

QTEST_MAIN(SheetMapTest)
#include "sheet_map_test.moc"
