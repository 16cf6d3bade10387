// The survey-area page (测区分幅): the sheets of one scale covering a boundary file or a typed
// rectangle, listed as the command line's cover lists them and drawn on the survey-area map,
// with the sheet index exported as a picture.
#pragma once

#include "gis/survey_area.h"
#include "pages/list_run.h"
#include "pages/sheet_index_picture.h"
#include "pages/sheet_map.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTextEdit;

namespace gridvane {

class MainWindow;
class TextInput;
class OptionButton;
class Combo;
class LineView;

// The sheets covering an area at one scale, ready for the list and the map.
struct SurveyAreaSheets {
    std::vector<std::string> header; // the list's lines before the numbers
    MapScene scene;                  // the sheets (numbers as listed) and the area's rings
    int denominator = 0;
    int geographicEpsg = 4490;
    std::string areaName;
    std::vector<MapSheet> neighbours; // the sheets around the area's edge (for the picture)
    QString zones;                    // "6° 带第 20 带，中央经线 117°"
    QString map1m;                    // the 1:1,000,000 sheets: "J50、J51"
};

// Reads the area and covers it at scale index `k` with the cover flags; the numbers are the old
// ones when `old` asks for them. "" or the message, the command line's own.
std::string coverSurveyAreaForMap(const gis::SurveyAreaRequest &request, int k, uint32_t flags,
                                  bool old, SurveyAreaSheets &out);

class SurveyAreaPage : public QObject {
    Q_OBJECT
public:
    explicit SurveyAreaPage(MainWindow &window);

    // Alt+B: reads the area, covers it and shows the list and the map.
    void compute();
    // Empties the list, the map and what the picture would be made of.
    void clearResult();
    // Alt+P: the sheet index as a PNG, SVG or PDF file.
    void exportPicture();
    // The map in a window of its own that can be resized (the same scene and gestures); made
    // on first use, kept in step with the page's map after that.
    void showLargeMap();
    // Opens the page with a rectangle typed as on the region page, at a scale-list position,
    // and computes it.
    void showRectangle(const QString &ldL, const QString &ldB, const QString &ruL,
                       const QString &ruB, int listPosition);
    // Opens the page with a sheet's rectangle (its number in any form) and computes it.
    void showSheet(const QString &number, int listPosition);

    OptionButton *Option_09_1, *Option_09_2; // boundary file, rectangle
    TextInput *Text_09_File;
    QPushButton *Cmd_09_浏览;
    TextInput *Text_09_ld_L, *Text_09_ld_B, *Text_09_ru_L, *Text_09_ru_B;
    Combo *Cmb_09_BL, *Cmb_09_Mode;
    OptionButton *Option_09_3, *Option_09_4; // new numbers, old numbers
    QPushButton *Cmd_09_计算, *Cmd_09_保存, *Cmd_09_导出, *Cmd_09_放大;
    QTextEdit *Text_09_View01;
    LineView *Text_09_Lines;
    SheetMapView *Map_09;
    QWidget *Window_09_Map = nullptr; // the large map's window, once shown
    SheetMapView *Map_09_Large = nullptr;
    ListPageParts listParts;

    // Asks for the picture's title, paper, orientation and producer; nothing when cancelled.
    // Tests put their own answer here.
    std::function<std::optional<SheetIndexLayout>(const SheetIndexLayout &)> askLayout;

signals:
    // A double-click on a sheet of the map: its number as shown.
    void sheetOpened(const QString &number);

private:
    void setMapScene(const MapScene &scene);

    MainWindow &m_window;
    // The last computed cover: what the picture shows.
    std::shared_ptr<const SurveyAreaSheets> m_result;
    QString m_title;         // the picture's title proposed: the boundary file's name
    QString m_pictureFolder; // the boundary file's folder
    SheetIndexLayout m_layout;
    QString m_lastPicture;
};

// The real layout dialog: title, A4/A3, landscape/portrait.
std::optional<SheetIndexLayout> askLayoutDialog(QWidget *parent, const SheetIndexLayout &proposed);

} // namespace gridvane
