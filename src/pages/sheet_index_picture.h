// The sheet index (接图表) as a page for a design report: the title, the scale of the sheets,
// the map (the survey-area map's own drawing) in a frame labelled with its graticule, a legend,
// a north arrow, the datum, the number of sheets and the date; written as PNG (300 dpi), SVG or
// PDF (vector, its text embedded) on A4 or A3, landscape or portrait.
#pragma once

#include "pages/sheet_map.h"

#include <QDate>
#include <QString>

#include <optional>
#include <string>

class QPainter;

namespace gridvane {

struct SheetIndexLayout {
    QString title;
    bool a3 = false;
    bool portrait = false;
};

struct SheetIndexContent {
    const MapScene *scene = nullptr;
    int denominator = 0;   // the sheets' scale
    QString datum;         // "CGCS2000", "1980 西安坐标系" ...
    long long sheets = 0;  // the number of sheets listed
    QDate date;
};

enum class PictureFormat { Png, Svg, Pdf };

// The format a file name asks for by its ending (.png, .svg, .pdf in any case); nothing for any
// other.
std::optional<PictureFormat> pictureFormatOf(const QString &path);

// The paper's size in points (1/72 inch), as laid out.
QSizeF paperSize(const SheetIndexLayout &layout);

// Draws the page onto a painter whose units are points, over (0, 0, paperSize(layout)).
void paintSheetIndex(QPainter &painter, const SheetIndexContent &content,
                     const SheetIndexLayout &layout);

// The picture's bytes in the format; empty when it could not be formed.
QByteArray sheetIndexBytes(const SheetIndexContent &content, const SheetIndexLayout &layout,
                           PictureFormat format);

// The resolution of a PNG picture.
inline constexpr int kPictureDpi = 300;

// The datum's name for the note: CGCS2000, the 1980 Xi'an and 1954 Beijing systems, WGS 84,
// otherwise "EPSG:n".
QString datumName(int geographicEpsg);

} // namespace gridvane
