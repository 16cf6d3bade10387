// The sheet index (接图表) as a printed map for a design report: the title (the area's name),
// the scale of the sheets, the map in a frame labelled along the sheet grid's own lines, the
// sheets with their numbers sized to their printed size (on a white halo, over everything
// else), the neighbouring sheets' numbers around the area, a legend, a north arrow, a scale
// bar, and the notes: datum, Gauss-Krüger zone and central meridian, the 1:1,000,000 sheets,
// whole and cut counts, the producer and the date. Written as PNG (300 dpi), SVG or PDF (vector,
// its text kept as text) on A4 or A3, landscape or portrait. Where the numbers cannot be printed
// legibly on one page, the index is planned as an overview page followed by pages of tiles,
// each at a scale where every number is legible.
#pragma once

#include "pages/sheet_map.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace gridvane {

struct SheetIndexLayout {
    QString title;    // the area's name
    bool a3 = false;
    bool portrait = false;
    QString producer; // 制图单位; not printed when empty
    bool tiled = false; // an overview page, then the tiles of the plan
};

struct SheetIndexContent {
    const MapScene *scene = nullptr;
    std::vector<MapSheet> neighbours; // the sheets around the area's edge, not in the list
    int denominator = 0;              // the sheets' scale
    QString datum;                    // "CGCS2000", "1980 西安坐标系" ...
    QString zones;                    // "6° 带第 20 带，中央经线 117°"
    QString map1m;                    // the 1:1,000,000 sheets: "J50", "J50、J51"
    QDate date;
};

// The smallest number that is still read on paper: 1.5 mm high, in points.
inline constexpr double kMinNumberPoints = 1.5 * 72 / 25.4;
// The size numbers are printed at where sheets are large.
inline constexpr double kMaxNumberPoints = 9;

// How the index goes onto paper.
struct SheetIndexPlan {
    // The numbers' size (points) on the one page, or on the overview; below kMinNumberPoints
    // they cannot be read.
    double numberPoints = 0;
    bool legible() const { return numberPoints >= kMinNumberPoints; }
    // The tiles (degrees, on whole sheets) that carry the numbers legibly, in reading order
    // from the north-west: the pages after the overview when the layout asks for tiles.
    std::vector<QRectF> tiles;
    // The pages the layout makes: one, or the overview and the tiles.
    int pages(const SheetIndexLayout &layout) const {
        return layout.tiled ? 1 + static_cast<int>(tiles.size()) : 1;
    }
};

SheetIndexPlan planSheetIndex(const SheetIndexContent &content, const SheetIndexLayout &layout);

enum class PictureFormat { Png, Svg, Pdf };

// The format a file name asks for by its ending (.png, .svg, .pdf in any case); nothing for any
// other.
std::optional<PictureFormat> pictureFormatOf(const QString &path);

// The paper's size in points (1/72 inch), as laid out.
QSizeF paperSize(const SheetIndexLayout &layout);

// Draws page `page` (0: the one page or the overview; k: tile k) onto a painter whose units are
// points, over (0, 0, paperSize(layout)). `stop`, when set, ends the drawing of sheets early.
void paintSheetIndex(QPainter &painter, const SheetIndexContent &content,
                     const SheetIndexLayout &layout, const SheetIndexPlan &plan, int page,
                     const std::atomic<bool> *stop = nullptr);

// The picture's files: for PNG and SVG one a page, for PDF one document of all pages. Empty
// when it could not be formed or `stop` was set while it was.
std::vector<QByteArray> sheetIndexFiles(const SheetIndexContent &content,
                                        const SheetIndexLayout &layout,
                                        const SheetIndexPlan &plan, PictureFormat format,
                                        const std::atomic<bool> *stop = nullptr);

// The file names of the pages for a chosen path: the path itself for the first page (or the
// one PDF), "name-2.png", "name-3.png" ... for the next.
QStringList sheetIndexPaths(const QString &path, int files);

// The resolution of a PNG picture.
inline constexpr int kPictureDpi = 300;

// The font families the SVG names, so that other programs keep the Chinese text on Chinese
// Windows and on Linux alike.
inline constexpr const char *kSvgFontFamilies =
    "'Microsoft YaHei', SimHei, 'WenQuanYi Zen Hei', 'Noto Sans CJK SC', sans-serif";

// The datum's name for the note: CGCS2000, the 1980 Xi'an and 1954 Beijing systems, WGS 84,
// otherwise "EPSG:n".
QString datumName(int geographicEpsg);

} // namespace gridvane
