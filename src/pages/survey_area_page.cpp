/*
 * Takes a survey area, either a boundary file or a rectangle typed as corners, and covers it with
 * the sheets of one scale. The cover runs under an interrupt handler that polls the dialogs' stop
 * request. The result is kept as a shared SurveyAreaSheets: the list is shown from it through
 * SurveyAreaLines, the small and large maps from its scene, and the exported picture from its
 * scene and surroundings. A failed or stopped run clears list, maps and result together, so export
 * refuses until a run succeeds. Export asks for a layout, checks legibility and offers A3 or tiled
 * pages, renders on a worker thread while the interface polls for a stop, then writes each file
 * through durable::ReplacingFile.
 */
#include "pages/survey_area_page.h"

#include "support/interrupt.h"

#include "geodesy/angle_text.h"
#include "formats/sheet_index.h"
#include "geometry/area.h"
#include "numbering/scale_table.h"
#include "pages/page_kit.h"
#include "pages/region_page.h"
#include "shell/controls/combo.h"
#include "shell/controls/line_view.h"
#include "shell/controls/option_button.h"
#include "shell/controls/text_input.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/page_settings.h"
#include "shell/result_saver.h"
#include "support/durable_file.h"
#include "support/io_error.h"
#include "support/legacy_numbers.h"
#include "tasks/sheet_lists.h"

#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <future>
#include <set>

namespace gridvane {

namespace {
const QString kLonTip = QStringLiteral("例：116 12 37.251 或 1161237.251 或 116.1237251");
const QString kLatTip = QStringLiteral("例： 24 54 41.924 或 245441.924 或 24.5441924");
const char *const kTitle = "测区分幅";
// The page's frame number; the tab strip counts from zero, hence kPage - 1 in showRectangle.
constexpr int kPage = 9;

// The list's lines, formed as they are asked for: what the view or the LineView shows and Save
// writes.
class SurveyAreaLines : public LineSource {
public:
    // m_result is declared before the two references, so it is set first and keeps alive the
    // header and sheets they point into.
    explicit SurveyAreaLines(std::shared_ptr<const SurveyAreaSheets> s)
        : m_result(std::move(s)), m_header(m_result->header), m_sheets(m_result->scene.sheets) {}
    // Header lines, one line per sheet, a blank line and the count line: hence + 2.
    long long lineCount() const override {
        return static_cast<long long>(m_header.size() + m_sheets.size()) + 2;
    }
    // Ranges for h header lines and n sheets: [0, h) header, [h, h + n) numbers, h + n blank, h +
    // n + 1 the count. Example: h = 3, n = 10 gives the blank at 13, the count at 14 and 15 lines
    // in all.
    QString line(long long index) const override {
        const auto i = static_cast<size_t>(index);
        if (i < m_header.size())
            return QString::fromStdString(m_header[i]);
        if (i - m_header.size() < m_sheets.size())
            return m_sheets[i - m_header.size()].number;
        if (i == m_header.size() + m_sheets.size())
            return QString();
        return QString::fromStdString(countLine(static_cast<long long>(m_sheets.size())));
    }
    // Lines are joined with '\n' and no trailing newline; the reserve is a rough 12 characters per
    // sheet plus 200.
    QString text() const {
        QString t;
        t.reserve(static_cast<qsizetype>(m_sheets.size()) * 12 + 200);
        for (long long i = 0, n = lineCount(); i < n; ++i) {
            if (i)
                t += QLatin1Char('\n');
            t += line(i);
        }
        return t;
    }

private:
    // Shared: a new cover replaces the page's result while a LineView may still show this one.
    std::shared_ptr<const SurveyAreaSheets> m_result;
    const std::vector<std::string> &m_header;
    const std::vector<MapSheet> &m_sheets;
};

// The degrees of an angle in seconds with up to 17 significant digits, as WKT takes them.
std::string degreesText(double seconds) {
    char text[32];
    // %.17g gives enough digits to read back the same double. Example: 417600 s gives "116".
    std::snprintf(text, sizeof text, "%.17g", seconds / 3600);
    return text;
}

// "116 01 52.5": seconds as typed into an angle box, to a ten-thousandth of a second.
QString typedDms(double seconds) {
    const bool negative = seconds < 0;
    // Rounding once to ten-thousandths makes any carry reach minutes and degrees consistently;
    // 600000 is one minute in ten-thousandths of a second. Example: 417712.5 s gives 116°, 6961 %
    // 60 = 1′ and 525000 / 10000 = 52.5, so "116 01 52.5" once trailing zeros and the point are
    // trimmed.
    const long long tenThousandths = std::llround(std::fabs(seconds) * 10000);
    const long long whole = tenThousandths / 10000;
    QString s = QString::number(static_cast<double>(tenThousandths % 600000) / 10000, 'f', 4);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return (negative ? QStringLiteral("-") : QString()) + QString::number(whole / 3600) +
           QLatin1Char(' ') + QStringLiteral("%1").arg(whole / 60 % 60, 2, 10, QLatin1Char('0')) +
           QLatin1Char(' ') + s;
}

// The area's rings for the map, from each feature's WKB or WKT.
void addRings(const std::vector<formats::AreaFeature> &features, MapScene &scene) {
    // Every polygon's rings, outer and holes alike, are appended flat, x as longitude and y as
    // latitude; features that fail to read are skipped.
    for (const auto &f : features) {
        geometry::Area area;
        const std::string err =
            f.wkb ? geometry::readWkb(f.geometry, area) : geometry::readWkt(f.geometry, area);
        if (!err.empty())
            continue; // the cover has read it already; nothing is left to draw otherwise
        for (const auto &polygon : area.polygons)
            for (const auto &ring : polygon.rings) {
                std::vector<QPointF> points;
                points.reserve(ring.size());
                for (const auto &q : ring)
                    points.emplace_back(q.x, q.y);
                scene.rings.push_back(std::move(points));
            }
    }
}
// What the picture says around the list: the neighbouring sheets (those of the grid next to
// a listed sheet, not listed themselves), the Gauss-Krüger zones (6° at 1:25,000 and smaller,
// 3° at 1:10,000 and larger) and the 1:1,000,000 sheets.
void describeSurroundings(int k, bool old, SurveyAreaSheets &out) {
    const auto &sheets = out.scene.sheets;
    if (sheets.empty())
        return;
    // The cell size comes from the first sheet, and every sheet is placed on that grid by rounding
    // west/dLon and south/dLat.
    const double dLon = sheets.front().east - sheets.front().west;
    const double dLat = sheets.front().north - sheets.front().south;
    auto cell = [&](double west, double south) {
        return std::pair<long long, long long>{std::llround(west / dLon), std::llround(south / dLat)};
    };
    std::set<std::pair<long long, long long>> listed;
    for (const MapSheet &s : sheets)
        listed.insert(cell(s.west, s.south));
    std::set<std::pair<long long, long long>> around;
    // The eight cells around each listed cell, minus the listed ones; the set removes duplicates.
    // Example: two sheets side by side give 3 × 4 − 2 = 10 neighbours.
    for (const auto &[col, row] : listed)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (!listed.count({col + dx, row + dy}))
                    around.insert({col + dx, row + dy});
    char number[GV_OLD_NUMBER_SIZE];
    for (const auto &[col, row] : around) {
        const double west = col * dLon, south = row * dLat;
        // The number is looked up at the cell's centre, which keeps the lookup off the shared
        // edges.
        if (gv_locate(west + dLon / 2, south + dLat / 2, out.denominator, old ? GV_OLD : 0, number,
                      sizeof number) != GV_OK)
            continue; // beyond the numbering (the equator, 180°)
        out.neighbours.push_back(
            MapSheet{west, south, west + dLon, south + dLat, QString::fromLatin1(number), false});
    }

    // k 7 and 8 are 1:10,000 and 1:5,000, the order shortScaleName writes them in.
    const bool threeDegrees = k >= 7;
    std::set<int> zones;
    std::set<std::string> maps;
    for (const MapSheet &s : sheets) {
        zones.insert(threeDegrees ? formats::zone3Of(s.west, s.east)
                                  : formats::zone6Of(s.west, s.east));
        // The new number of a 1:1,000,000 sheet is written short ("J50"), as the pages write it.
        if (gv_locate((s.west + s.east) / 2, (s.south + s.north) / 2, 1000000, old ? GV_OLD : 0,
                      number, sizeof number) == GV_OK)
            maps.insert(old ? std::string(number) : std::string(number).substr(0, 3));
    }
    QStringList zoneNumbers, meridians;
    for (int z : zones) {
        zoneNumbers << QString::number(z);
        // The central meridian is 3z for 3° zones and 6z − 3 for 6° zones: 6° zone 20 and 3° zone
        // 39 both give 117°.
        meridians << QStringLiteral("%1°").arg(threeDegrees ? 3 * z : 6 * z - 3);
    }
    // The two-string arg fills %2 and %3 together.
    out.zones = QStringLiteral("%1° 带第 %2 带，中央经线 %3")
                    .arg(threeDegrees ? 3 : 6)
                    .arg(zoneNumbers.join(QStringLiteral("、")), meridians.join(QStringLiteral("、")));
    QStringList mapNumbers;
    for (const std::string &m : maps)
        mapNumbers << QString::fromStdString(m);
    out.map1m = mapNumbers.join(QStringLiteral("、"));
}
} // namespace

// Any failure is returned as a non-empty message, with `out` left untouched until both the read
// and the cover succeed. Only lists.front() is read, since one scale is asked for. overlap >= 1
// marks a sheet as whole, and an old number that fails to convert is shown as "-1".
std::string coverSurveyAreaForMap(const gis::SurveyAreaRequest &request, int k, uint32_t flags,
                                  bool old, SurveyAreaSheets &out) {
    gis::SurveyArea area;
    if (auto err = gis::readSurveyArea(request, area); !err.empty())
        return err;
    gis::CoverRequest cover;
    cover.scales = {k};
    cover.flags = flags;
    std::vector<gis::CoverList> lists;
    if (auto err = gis::coverSurveyArea(area, cover, lists); !err.empty())
        return err;
    out = SurveyAreaSheets{};
    out.header = gis::coverListHeader(area.name, flags, false, std::string(), k);
    out.denominator = ScaleTable::denominator(k);
    out.geographicEpsg = area.geographicEpsg;
    out.areaName = area.name;
    auto &sheets = out.scene.sheets;
    sheets.reserve(static_cast<size_t>(gv_list_count(lists.front().list.get())));
    char number[GV_OLD_NUMBER_SIZE];
    gv_item item;
    while (gv_list_next(lists.front().list.get(), &item)) {
        const char *shown = item.number;
        if (old)
            shown = gv_convert(item.number, number, sizeof number) == GV_OK ? number : "-1";
        sheets.push_back(MapSheet{item.west, item.south, item.east, item.north,
                                  QString::fromLatin1(shown), item.overlap >= 1});
    }
    addRings(area.features, out.scene);
    describeSurroundings(k, old, out);
    return "";
}

// The page is a QObject child of its frame, so it is destroyed with it. Controls sit at fixed
// geometry. askLayout defaults to the dialog below and can be replaced.
SurveyAreaPage::SurveyAreaPage(MainWindow &window) : QObject(window.frame(kPage)), m_window(window) {
    QWidget *f = window.frame(kPage);
    askLayout = [f](const SheetIndexLayout &proposed) { return askLayoutDialog(f, proposed); };

    // The area: a boundary file, or a rectangle.
    Option_09_1 = kit::option(f, "Option_09_1", QStringLiteral("边界文件："), QRect(4, 5, 80, 20));
    Text_09_File = kit::input(f, "Text_09_File", QRect(86, 4, 430, 22), 0,
                              QStringLiteral("测区的边界：Shapefile、GeoPackage、GeoJSON、KML、"
                                             "DXF、GML 等矢量文件"));
    Cmd_09_浏览 = kit::button(f, "Cmd_09_浏览", QStringLiteral("浏览…"), QRect(520, 3, 60, 24));
    Option_09_2 = kit::option(f, "Option_09_2", QStringLiteral("矩形："), QRect(4, 31, 80, 20));
    kit::label(f, nullptr, QStringLiteral("左下"), QRect(86, 30, 26, 22));
    kit::label(f, nullptr, QStringLiteral("右上"), QRect(310, 30, 26, 22));
    Text_09_ld_L = kit::input(f, "Text_09_ld_L", QRect(112, 30, 96, 22), 2, kLonTip);
    Text_09_ld_B = kit::input(f, "Text_09_ld_B", QRect(210, 30, 96, 22), 2, kLatTip);
    Text_09_ru_L = kit::input(f, "Text_09_ru_L", QRect(336, 30, 96, 22), 2, kLonTip);
    Text_09_ru_B = kit::input(f, "Text_09_ru_B", QRect(434, 30, 96, 22), 2, kLatTip);
    kit::label(f, nullptr, QStringLiteral("度分秒"), QRect(534, 30, 48, 22));
    Option_09_1->setValue(true);

    // Scale, mode, numbers.
    kit::label(f, nullptr, QStringLiteral("比例尺："), QRect(4, 56, 54, 24));
    Cmb_09_BL = kit::list(f, "Cmb_09_BL", QRect(58, 56, 116, 24), QStringLiteral("请选择比例尺"));
    kit::label(f, nullptr, QStringLiteral("方式："), QRect(184, 56, 40, 24));
    Cmb_09_Mode = kit::list(f, "Cmb_09_Mode", QRect(224, 56, 96, 24),
                            QStringLiteral("相交：图幅与测区内部相交；完全在内：图幅整个在测区内；"
                                           "中心在内：图幅中心在测区内"));
    for (const char *mode : {"相交", "完全在内", "中心在内"})
        Cmb_09_Mode->AddItem(QString::fromUtf8(mode));
    Cmb_09_Mode->setListIndex(0);
    Option_09_3 = kit::option(f, "Option_09_3", QStringLiteral("新图号"), QRect(334, 58, 70, 20));
    Option_09_4 = kit::option(f, "Option_09_4", QStringLiteral("旧图号"), QRect(406, 58, 70, 20));
    for (OptionButton *o : {Option_09_3, Option_09_4})
        o->setGroup(true); // a choice of its own beside the area's
    Option_09_3->setValue(true);

    Cmd_09_计算 = kit::button(f, "Cmd_09_计算", QStringLiteral("计算（&B）"), QRect(4, 84, 84, 26));
    Cmd_09_保存 = kit::button(f, "Cmd_09_保存", QStringLiteral("保存（&S）"), QRect(92, 84, 84, 26));
    Cmd_09_导出 = kit::button(f, "Cmd_09_导出", QStringLiteral("导出接图表…（&P）"),
                              QRect(180, 84, 136, 26));
    // Save starts disabled.
    Cmd_09_保存->setEnabled(false);
    Cmd_09_放大 = kit::button(f, "Cmd_09_放大", QStringLiteral("放大地图"), QRect(320, 84, 76, 26));
    Cmd_09_放大->setToolTip(QStringLiteral("在可以调整大小的窗口中查看地图"));
    auto *hint = kit::label(f, "Label_09_Hint",
                            QStringLiteral("双击图幅看参数，滚轮缩放"),
                            QRect(400, 84, 182, 26));
    hint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hint->setStyleSheet(QStringLiteral("color: #606060"));

    // The list beside the map.
    Text_09_View01 = new QTextEdit(f);
    Text_09_View01->setObjectName(QStringLiteral("Text_09_View01"));
    Text_09_View01->setGeometry(4, 114, 176, 205);
    // The sheet numbers fit its width; the longer lines above them (the area's file, the
    // count) wrap rather than run out of sight.
    Text_09_View01->setLineWrapMode(QTextEdit::WidgetWidth);
    Text_09_View01->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // The LineView sits hidden over the text view; showList decides which of the two shows a
    // result.
    Text_09_Lines = new LineView(f);
    Text_09_Lines->setObjectName(QStringLiteral("Text_09_Lines"));
    Text_09_Lines->setGeometry(Text_09_View01->geometry());
    Text_09_Lines->hide();
    Map_09 = new SheetMapView(f);
    Map_09->setObjectName(QStringLiteral("Map_09"));
    Map_09->setGeometry(184, 114, 397, 205);
    ResultSaver *saver = window.attachSaver(kSurveyAreaPage, 30, Cmd_09_保存, Text_09_View01);
    listParts = ListPageParts{Text_09_View01, nullptr, nullptr, nullptr, Text_09_Lines, saver,
                              kEditableViewLines};

    // Typing in a box chooses what it belongs to.
    auto changed = [&window] { window.state().Changes(kSurveyAreaPage) = 1; };
    // Only typing into a focused box switches the choice of area. Text set by code, through
    // showRectangle, Browse or loading settings, leaves the choice alone.
    connect(Text_09_File, &TextInput::changed, this, [this, changed] {
        changed();
        if (Text_09_File->hasFocus())
            Option_09_1->click();
    });
    for (TextInput *t : {Text_09_ld_L, Text_09_ld_B, Text_09_ru_L, Text_09_ru_B})
        connect(t, &TextInput::changed, this, [this, t] {
            if (t->hasFocus())
                Option_09_2->click();
        });
    for (Combo *c : {Cmb_09_BL, Cmb_09_Mode})
        connect(c, &Combo::changed, this, changed);
    for (OptionButton *o : {Option_09_3, Option_09_4})
        connect(o, &OptionButton::clicked, this, changed);
    connect(Cmd_09_浏览, &QPushButton::clicked, this, [this] {
        const QString path = m_window.dialogs().openFileName(
            Text_09_File->text(),
            QStringLiteral("矢量文件 (*.shp *.gpkg *.geojson *.json *.kml *.dxf *.gml *.csv *.wkt "
                           "*.txt);;所有文件 (*)"));
        // A cancelled file dialog leaves the box unchanged.
        if (path.isEmpty())
            return;
        Text_09_File->setText(path);
        Option_09_1->click();
    });
    connect(Cmd_09_计算, &QPushButton::clicked, this, &SurveyAreaPage::compute);
    connect(Cmd_09_导出, &QPushButton::clicked, this, &SurveyAreaPage::exportPicture);
    connect(Cmd_09_放大, &QPushButton::clicked, this, &SurveyAreaPage::showLargeMap);
    connect(Map_09, &SheetMapView::sheetActivated, this, &SurveyAreaPage::sheetOpened);

    QPushButton *save = Cmd_09_保存;
    Combo *list = Cmb_09_BL;
    window.hooks().disableSaves.push_back([save] { save->setEnabled(false); });
    window.hooks().fillLists.push_back([list] { kit::fillScaleList(list); });
    // A boundary file kept from the last run is what the page opens with.
    window.hooks().afterSettings.push_back([this] {
        (Text_09_File->text().trimmed().isEmpty() ? Option_09_2 : Option_09_1)->click();
    });

    Combo *mode = Cmb_09_Mode;
    OptionButton *oldNumbers = Option_09_4, *newNumbers = Option_09_3;
    window.addPageSettings(PageSettings{
        kSurveyAreaPage,
        kTitle,
        {textKey("边界文件", Text_09_File, true), listKey("比例尺", Cmb_09_BL),
         listKey("方式", mode),
         SettingKey{"旧图号", [oldNumbers] { return std::string(oldNumbers->value() ? "1" : "0"); },
                    [oldNumbers, newNumbers](const std::string &text) {
                        // Old numbers are stored as "1" or "0"; any other value is rejected, with
                        // both buttons untouched. Both buttons are set explicitly, one true and
                        // one false.
                        auto v = legacy::toInt32(text);
                        if (!v || (*v != 0 && *v != 1))
                            return false;
                        (*v ? oldNumbers : newNumbers)->setValue(true);
                        (*v ? newNumbers : oldNumbers)->setValue(false);
                        return true;
                    }},
         SettingKey{"制图单位", [this] { return m_layout.producer.toStdString(); },
                    [this](const std::string &text) {
                        // The producer is saved from m_layout, the layout the export dialog last
                        // accepted.
                        m_layout.producer = QString::fromStdString(text);
                        return true;
                    }}}});
}

void SurveyAreaPage::compute() {
    Dialogs &d = m_window.dialogs();
    gis::SurveyAreaRequest request;
    if (Option_09_1->value()) {
        const QString path = Text_09_File->text().trimmed();
        if (path.isEmpty()) {
            d.message(Message{"请输入或选择边界文件！", kTitle});
            return;
        }
        // The file path serves as both path and area name; its base name and folder later propose
        // the picture's title and location.
        request.path = path.toStdString();
        request.name = request.path;
        m_title = QFileInfo(path).completeBaseName();
        m_pictureFolder = QFileInfo(path).absolutePath();
    } else {
        double ldL, ldB, ruL, ruB;
        // Corners are read in seconds; degreesText divides by 3600 for the WKT.
        if (!readCornerBoxes(d, Text_09_ld_L, Text_09_ld_B, ldL, ldB, true) ||
            !readCornerBoxes(d, Text_09_ru_L, Text_09_ru_B, ruL, ruB, false))
            return;
        if (auto m = checkCornerOrder(ldL, ldB, ruL, ruB)) {
            d.message(*m);
            return;
        }
        const std::string w = degreesText(ldL), s = degreesText(ldB), e = degreesText(ruL),
                          n = degreesText(ruB);
        // A closed ring from the south-west corner anticlockwise, its first vertex repeated.
        // Example: "POLYGON((116 39,117 39,117 40,116 40,116 39))".
        request.text = "POLYGON((" + w + " " + s + "," + e + " " + s + "," + e + " " + n + "," +
                       w + " " + n + "," + w + " " + s + "))";
        request.name = "经度 " + SecondsToDMS(ldL, 4) + " 与 " + SecondsToDMS(ruL, 4) + "，纬度 " +
                       SecondsToDMS(ldB, 4) + " 与 " + SecondsToDMS(ruB, 4);
        m_title = QStringLiteral("测区");
        m_pictureFolder.clear();
    }
    auto k = ScaleTable::indexOfListPosition(Cmb_09_BL->listIndex());
    if (!k)
        return; // no scale chosen
    const int modeIndex = Cmb_09_Mode->listIndex();
    // The mode list's order sets the flags: 0 (intersect) none, 1 within, 2 centre.
    const uint32_t flags = modeIndex == 1 ? GV_COVER_WITHIN : modeIndex == 2 ? GV_COVER_CENTRE : 0;

    d.setWaitCursor(true);
    d.beginStoppable(QStringLiteral("正在计算测区的图幅……"));
    auto result = std::make_shared<SurveyAreaSheets>();
    // The library's long loops ask the dialogs whether the user pressed 取消.
    struct Asking {
        Dialogs *dialogs;
        bool stopped = false;
    } asking{&d};
    std::string err;
    {
        // The inner block limits the interrupt handler to the cover call.
        ScopedInterruptHandler stoppable(InterruptHandler{
            [](void *data) {
                auto *a = static_cast<Asking *>(data);
                a->stopped = a->stopped || a->dialogs->stopRequested();
                return a->stopped ? 1 : 0;
            },
            &asking});
        err = coverSurveyAreaForMap(request, *k, flags, Option_09_4->value(), *result);
    }
    d.endStoppable();
    d.setWaitCursor(false);
    if (!err.empty() || asking.stopped) {
        // What was shown belongs to the area before: it goes, so that nothing stands as the
        // answer to this one.
        clearResult();
        // A stop clears the result without a message.
        if (!asking.stopped)
            d.message(Message{err, kTitle, MessageIcon::Exclamation});
        return;
    }
    auto lines = std::make_shared<SurveyAreaLines>(result);
    // Long results go to the LineView, which asks for lines as it shows them; short ones go into
    // the editable text.
    if (lines->lineCount() > listParts.editableLines)
        showList(listParts, QString(), lines);
    else
        showList(listParts, lines->text(), nullptr);
    // setScene takes its MapScene by value, so each map holds its own copy of the scene.
    setMapScene(result->scene);
    m_result = std::move(result);
    m_window.state().Changes(kSurveyAreaPage) = 1;
}

void SurveyAreaPage::clearResult() {
    showList(listParts, QString(), nullptr);
    setMapScene(MapScene{});
    m_result.reset();
}

void SurveyAreaPage::setMapScene(const MapScene &scene) {
    Map_09->setScene(scene);
    if (Map_09_Large)
        Map_09_Large->setScene(scene);
}

void SurveyAreaPage::showLargeMap() {
    // The window is made once and reused. WA_DeleteOnClose is off, so closing only hides it and
    // Map_09_Large stays valid for setMapScene.
    if (!Window_09_Map) {
        // A window of its own, over the main window (which stays on top of others).
        auto *w = new QWidget(m_window.window(), Qt::Window | Qt::WindowStaysOnTopHint);
        w->setObjectName(QStringLiteral("Window_09_Map"));
        w->setWindowTitle(QStringLiteral("测区分幅 — 放大地图"));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        auto *layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        Map_09_Large = new SheetMapView(w);
        Map_09_Large->setObjectName(QStringLiteral("Map_09_Large"));
        layout->addWidget(Map_09_Large);
        connect(Map_09_Large, &SheetMapView::sheetActivated, this, &SurveyAreaPage::sheetOpened);
        Map_09_Large->setScene(Map_09->scene());
        // 1280 × 800 is used when the main window has no screen.
        const QRect screen = m_window.screen() ? m_window.screen()->availableGeometry()
                                               : QRect(0, 0, 1280, 800);
        // Below the main window's title strip, so that its buttons (close among them) stay in
        // sight over the map.
        const int top = std::clamp(m_window.frameGeometry().top() + 56, screen.top(),
                                   screen.bottom() - 240);
        w->resize(std::min(1000, screen.width() * 4 / 5),
                  std::min(720, screen.bottom() - top - 40));
        w->move(screen.center().x() - w->width() / 2, top);
        Window_09_Map = w;
    }
    Window_09_Map->show();
    Window_09_Map->raise();
    Window_09_Map->activateWindow();
}

void SurveyAreaPage::exportPicture() {
    Dialogs &d = m_window.dialogs();
    if (!m_result) {
        d.message(Message{"请先计算出图幅（Alt+B），再导出接图表。", kTitle});
        return;
    }
    SheetIndexLayout proposed = m_layout;
    proposed.title = m_title;
    auto layout = askLayout(proposed);
    if (!layout)
        return;
    // Only a new producer marks the page changed, because that is the layout field kept in the
    // settings.
    if (layout->producer != m_layout.producer)
        m_window.state().Changes(kSurveyAreaPage) = 1; // the producer is kept in the settings
    m_layout = *layout;
    m_title = layout->title;
    // The first picture is proposed beside the boundary file, named after its title.
    QString proposedPath = m_lastPicture;
    // With no earlier picture, the title plus .png is proposed in the boundary file's folder, or
    // bare for a rectangle.
    if (proposedPath.isEmpty())
        proposedPath = (m_pictureFolder.isEmpty() ? QString() : m_pictureFolder + QLatin1Char('/')) +
                       m_title + QStringLiteral(".png");
    QString path = d.saveFileName(proposedPath,
        QStringLiteral("PNG 图片 (*.png);;SVG 图形 (*.svg);;PDF 文档 (*.pdf)"));
    if (path.isEmpty())
        return;
    // A name typed without a suffix is taken as PNG.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".png");
    const auto format = pictureFormatOf(path);
    if (!format) {
        d.message(Message{"接图表只能存为 PNG、SVG 或 PDF 文件（文件名以 .png、.svg 或 .pdf 结尾）。",
                          kTitle});
        return;
    }
    m_lastPicture = path;
    SheetIndexContent content;
    content.scene = &m_result->scene;
    content.neighbours = m_result->neighbours;
    content.denominator = m_result->denominator;
    content.datum = datumName(m_result->geographicEpsg);
    content.zones = m_result->zones;
    content.map1m = m_result->map1m;
    content.date = QDate::currentDate();

    // Numbers too small to be read on this paper: said before anything is written, with the
    // larger paper where that is enough, and pages of tiles at a legible scale.
    SheetIndexLayout chosen = *layout;
    // Legibility is judged on a single untiled page first. A3 is tried in the current orientation,
    // then the other.
    chosen.tiled = false;
    SheetIndexPlan plan = planSheetIndex(content, chosen);
    if (!plan.legible()) {
        std::optional<SheetIndexLayout> larger;
        if (!chosen.a3) {
            for (bool portrait : {chosen.portrait, !chosen.portrait}) {
                SheetIndexLayout a3 = chosen;
                a3.a3 = true;
                a3.portrait = portrait;
                if (planSheetIndex(content, a3).legible()) {
                    larger = a3;
                    break;
                }
            }
        }
        SheetIndexLayout tiled = chosen;
        tiled.tiled = true;
        const int pages = plan.pages(tiled);
        auto paperName = [](const SheetIndexLayout &l) {
            return QStringLiteral("%1 %2").arg(l.a3 ? QStringLiteral("A3") : QStringLiteral("A4"),
                                               l.portrait ? QStringLiteral("纵向")
                                                          : QStringLiteral("横向"));
        };
        QString text = QStringLiteral("在 %1 纸上，图号只能印到 %2 毫米高，小于 1.5 毫米，无法辨认。")
                           .arg(paperName(chosen))
                           .arg(plan.numberPoints * 25.4 / 72, 0, 'f', 1);
        text += QStringLiteral("\r\n\r\n");
        if (larger)
            text += QStringLiteral("是：改用 %1 纸，一页印出全部图号；\r\n否：").arg(paperName(*larger));
        else
            text += QStringLiteral("是：");
        text += QStringLiteral("分 %1 页输出：第 1 页为总图，其后 %2 页按清晰的比例印出全部图号；")
                    .arg(pages)
                    .arg(pages - 1);
        if (!larger)
            text += QStringLiteral("\r\n否：仍然一页输出，不印图号；");
        text += QStringLiteral("\r\n取消：不导出。");
        const Answer a = d.message(Message{text.toStdString(), kTitle, MessageIcon::Question,
                                           MessageButtons::YesNoCancel});
        if (a == Answer::Cancel)
            return;
        // With A3 available, Yes takes A3 (planned again) and No takes tiled pages. Without it,
        // Yes takes tiled pages and No keeps the single untiled page. The untiled plan goes with a
        // tiled layout.
        if (larger && a == Answer::Yes) {
            chosen = *larger;
            plan = planSheetIndex(content, chosen);
        } else if (larger ? a == Answer::No : a == Answer::Yes) {
            chosen = tiled;
        }
    }

    // The picture is formed beside the window, which shows that it works and can stop it.
    std::atomic<bool> stop{false};
    d.setWaitCursor(true);
    d.beginStoppable(QStringLiteral("正在导出接图表……"));
    // The lambda captures locals by reference; job.get() is reached before any of them go out of
    // scope. The interface thread polls every 20 ms and passes a stop on through the atomic flag.
    auto job = std::async(std::launch::async, [&] {
        return sheetIndexFiles(content, chosen, plan, *format, &stop);
    });
    while (job.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        if (d.stopRequested())
            stop = true;
    const std::vector<QByteArray> files = job.get();
    d.endStoppable();
    d.setWaitCursor(false);
    // A stopped export writes nothing; an empty set of files is reported as an I/O error on the
    // chosen path.
    if (stop)
        return;
    if (files.empty()) {
        d.message(text::ioFailure(text::ioErrorFromErrno(EIO, path.toStdString())));
        return;
    }
    // Files are written in order, each through a replacing file that is committed only after a
    // full write; errno falls back to EIO. The first failure stops the loop, and files committed
    // before it stay.
    const QStringList paths = sheetIndexPaths(path, static_cast<int>(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string target = paths.value(static_cast<qsizetype>(i)).toStdString();
        const QByteArray &bytes = files[i];
        durable::ReplacingFile file;
        int err = file.open(target);
        if (!err && std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()),
                                file.file()) != static_cast<size_t>(bytes.size()))
            err = errno ? errno : EIO;
        if (!err)
            err = file.commit();
        if (err) {
            d.message(text::ioFailure(text::ioErrorFromErrno(err, target)));
            return;
        }
    }
    // With several files the message names the second one and the count; a tiled single file names
    // its page count.
    QString done = QStringLiteral("接图表已导出到“%1”").arg(QDir::toNativeSeparators(path));
    if (files.size() > 1)
        done += QStringLiteral("，其后各页为“%1”等，共 %2 个文件")
                    .arg(QDir::toNativeSeparators(paths.value(1)))
                    .arg(files.size());
    else if (chosen.tiled)
        done += QStringLiteral("，共 %1 页").arg(plan.pages(chosen));
    done += QStringLiteral("。");
    d.message(Message{done.toStdString(), kTitle, MessageIcon::Information});
}

void SurveyAreaPage::showRectangle(const QString &ldL, const QString &ldB, const QString &ruL,
                                   const QString &ruB, int listPosition) {
    Text_09_ld_L->setText(ldL);
    Text_09_ld_B->setText(ldB);
    Text_09_ru_L->setText(ruL);
    Text_09_ru_B->setText(ruB);
    Option_09_2->click();
    // A negative position keeps the current scale.
    if (listPosition >= 0)
        Cmb_09_BL->setListIndex(listPosition);
    // Switches to this page and computes at once, as if 计算 were pressed.
    m_window.tabStrip()->setCurrentIndex(kPage - 1);
    compute();
}

void SurveyAreaPage::showSheet(const QString &number, int listPosition) {
    const QString typed = number.trimmed();
    if (typed.isEmpty()) {
        m_window.dialogs().message(
            Message{"请输入图号！", "图号错误", MessageIcon::None, MessageButtons::Ok});
        return;
    }
    gv_sheet sheet;
    if (gv_sheet_read(typed.toStdString().c_str(), &sheet) != GV_OK) {
        m_window.dialogs().message(Message{gv_last_message(), "图号错误"});
        return;
    }
    // The sheet's bounds in degrees are turned into seconds and then into typed
    // degree-minute-second text for the corner boxes.
    showRectangle(typedDms(sheet.west * 3600), typedDms(sheet.south * 3600),
                  typedDms(sheet.east * 3600), typedDms(sheet.north * 3600), listPosition);
}

// Returns nullopt on cancel. The result is built fresh from the four fields shown, so every other
// layout field, tiled included, takes its default. Combo indices map to A3 and portrait when 1.
// The producer is trimmed; the title is not.
std::optional<SheetIndexLayout> askLayoutDialog(QWidget *parent, const SheetIndexLayout &proposed) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("导出接图表"));
    auto *form = new QFormLayout(&dialog);
    auto *title = new QLineEdit(proposed.title, &dialog);
    title->setObjectName(QStringLiteral("Text_09_Title"));
    auto *paper = new QComboBox(&dialog);
    paper->addItems({QStringLiteral("A4"), QStringLiteral("A3")});
    paper->setCurrentIndex(proposed.a3 ? 1 : 0);
    auto *orientation = new QComboBox(&dialog);
    orientation->addItems({QStringLiteral("横向"), QStringLiteral("纵向")});
    orientation->setCurrentIndex(proposed.portrait ? 1 : 0);
    auto *producer = new QLineEdit(proposed.producer, &dialog);
    producer->setObjectName(QStringLiteral("Text_09_Producer"));
    producer->setPlaceholderText(QStringLiteral("印在图下的单位名称，可不填"));
    form->addRow(QStringLiteral("测区名称："), title);
    form->addRow(QStringLiteral("纸张："), paper);
    form->addRow(QStringLiteral("方向："), orientation);
    form->addRow(QStringLiteral("制图单位："), producer);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    auto centre = centreWhenExposed(&dialog, parent ? parent->window() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    SheetIndexLayout chosen;
    chosen.title = title->text();
    chosen.a3 = paper->currentIndex() == 1;
    chosen.portrait = orientation->currentIndex() == 1;
    chosen.producer = producer->text().trimmed();
    return chosen;
}

} // namespace gridvane
