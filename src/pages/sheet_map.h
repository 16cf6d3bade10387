// The survey-area map: a graticule, the sheets covering an area (whole ones and cut ones drawn
// differently, their numbers where they fit) and the area's own polygons on top. The drawing
// (SheetMapPainter) serves the screen and exported pictures alike; SheetMapView is the screen's
// widget: the wheel zooms about the cursor, a drag pans, hovering names the sheet under the
// cursor, a double-click hands it on. Nothing else is ever drawn: no borders, coastlines, place
// data or basemap.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

namespace gridvane {

struct MapSheet {
    double west, south, east, north; // degrees
    QString number;                  // as shown (new, or old when chosen)
    bool inside;                     // wholly inside the area, or cut by its boundary
};

struct MapScene {
    std::vector<MapSheet> sheets;
    // The area's rings, longitude and latitude in degrees (outer rings and holes alike).
    std::vector<std::vector<QPointF>> rings;
    // The extent of the sheets and the rings; empty when there is nothing.
    QRectF extent() const;
};

// Where the map looks: the degrees at the middle of the picture and its pixels per degree of
// latitude. A degree of longitude is drawn shorter by the cosine of the middle latitude, as a
// local plate carrée, so that sheets keep their shape on the ground.
struct MapView {
    QPointF centre; // longitude, latitude
    double pixelsPerDegree = 100;

    double xStretch() const; // pixels per degree of longitude / pixels per degree of latitude
    QPointF toPixel(QPointF lonLat, QSizeF size) const;
    QPointF toDegrees(QPointF pixel, QSizeF size) const;
    // Moved so that `place` (degrees) lies under `pixel`.
    MapView placing(QPointF place, QPointF pixel, QSizeF size) const;
    // Zoomed by `factor` about `pixel`: the place under it stays under it.
    MapView zoomedAbout(QPointF pixel, double factor, QSizeF size) const;
    // The view that shows `extent` whole in `size`, with a margin.
    static MapView fitting(const QRectF &extent, QSizeF size);
};

class SheetMapPainter {
public:
    // Below this width in pixels a sheet is a tint, not an outline.
    static constexpr double kOutlineAbove = 4;
    // Below this width sheets are set pixel by pixel in one image (no number fits them): a
    // province of small sheets draws as fast as a few large ones.
    static constexpr double kPaintAbove = 16;

    static const QColor &wholeFill();
    static const QColor &cutFill();
    static const QColor &boundaryPen();

    // What is drawn besides the sheets and the area: the screen has all of it; a printed
    // sheet index draws its own grid labels and its numbers (sized to the paper) itself.
    struct Parts {
        bool graticule = true;
        bool graticuleLabels = true;
        bool numbers = true;
    };
    // Draws the scene as seen through `view` onto `painter`, over the rectangle (0, 0, size).
    static void paint(QPainter &painter, const MapScene &scene, const MapView &view, QSizeF size,
                      Parts parts);
    static void paint(QPainter &painter, const MapScene &scene, const MapView &view, QSizeF size) {
        paint(painter, scene, view, size, Parts{});
    }

    // The graticule's step in minutes for the view: the first of 1', 2', 5' ... 30° that leaves
    // its lines far enough apart.
    static int graticuleStep(const MapView &view);
    // The lines of that step between two longitudes or latitudes (degrees), in minutes.
    static std::vector<long> graticuleLines(double from, double to, int step);
    // "116°30′", "39°", "-3°15′".
    static QString angleLabel(long minutes);
};

class SheetMapView : public QWidget {
    Q_OBJECT
public:
    explicit SheetMapView(QWidget *parent = nullptr);

    // Shows a new scene, fitted to the widget.
    void setScene(MapScene scene);
    const MapScene &scene() const { return m_scene; }
    const MapView &view() const { return m_view; }
    void setView(const MapView &view);
    // The sheet at a point of the widget, if any.
    std::optional<size_t> sheetAt(QPointF pixel) const;

signals:
    void sheetActivated(const QString &number);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void wheelEvent(QWheelEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseMoveEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    MapScene m_scene;
    MapView m_view;
    bool m_fitted = false;
    bool m_moved = false; // zoomed or panned by the user since the scene was set
    std::optional<QPointF> m_dragFrom;
};

} // namespace gridvane
