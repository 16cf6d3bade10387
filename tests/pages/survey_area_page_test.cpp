// The survey-area page driven as a user drives it: its settings, its list against the command
// line's cover of the same file, its map, the sheet index as PNG, SVG and PDF (read back by Qt's
// image reader and by poppler), its messages, and the region and contained pages opening it.
#include "pages/contained_page.h"
#include "pages/parameters_page.h"
#include "pages/region_page.h"
#include "pages/sheet_index_picture.h"
#include "pages/survey_area_page.h"
#include "shell/controls/combo.h"
#include "shell/controls/line_view.h"
#include "shell/controls/option_button.h"
#include "shell/controls/text_input.h"

#include "page_app.h"
#include "support/text_codec.h"

#include <QAbstractButton>
#include <cmath>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTextEdit>

using namespace gridvane;
using gridvane::testing::App;
using gridvane::testing::gbk;
using gridvane::testing::msgText;
using gridvane::testing::readAll;
using gridvane::testing::writeAll;

namespace {

// What the command line prints: standard output and standard error as text, LF line ends.
struct Run {
    QString out, err;
    int code = -1;
};
Run run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    Run r;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).replace(QStringLiteral("\r\n"),
                                                                  QStringLiteral("\n"));
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}
Run cli(const QStringList &args) {
    return run(QStringLiteral(GRIDVANE_CLI), args);
}

// The page's settings section and SelectCard=9.
void writeSettings(App &app, const QString &file, int scale, int mode, int old) {
    writeAll(app.path("Gridvane.ini"),
             gbk("[GridvaneProfessional]\r\nSelectCard=9\r\nVer=1.30\r\n[测区分幅]\r\n边界文件=" +
                 file.toStdString() + "\r\n比例尺=" + std::to_string(scale) + "\r\n方式=" +
                 std::to_string(mode) + "\r\n旧图号=" + std::to_string(old) + "\r\n"));
}

// The example survey area (two townships, one with a hole) copied into the test's folder.
QString boundaryIn(App &app) {
    const QString path = app.path("county.geojson");
    QFile::copy(QStringLiteral(GRIDVANE_EXAMPLES "/survey_area.geojson"), path);
    return path;
}

QString viewText(SurveyAreaPage *page) {
    return page->Text_09_View01->toPlainText();
}

const char *const kModes[] = {"intersects", "within", "centre"};

void saveArtefact(QWidget *w, const QString &name, qreal ratio) {
    QDir().mkpath(QStringLiteral(GRIDVANE_ARTEFACTS));
    QPixmap pixmap(w->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::white);
    w->render(&pixmap);
    QVERIFY(pixmap.save(QStringLiteral(GRIDVANE_ARTEFACTS "/") + name));
}

// The page computed over the example area at 1:50,000, intersecting, new numbers.
SurveyAreaPage *computedExample(App &app) {
    writeSettings(app, boundaryIn(app), 3, 0, 0);
    app.start();
    SurveyAreaPage *page = app.pages.surveyArea;
    page->Cmd_09_计算->click();
    return page;
}

} // namespace

class SurveyAreaPageTest : public QObject {
    Q_OBJECT
private slots:
    void listEqualsTheCommandLineInEveryMode_data() {
        QTest::addColumn<int>("scalePosition");
        QTest::addColumn<int>("denominator");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("old");
        QTest::newRow("intersects 1:50000") << 3 << 50000 << 0 << 0;
        QTest::newRow("within 1:25000") << 2 << 25000 << 1 << 0;
        QTest::newRow("centre 1:25000") << 2 << 25000 << 2 << 0;
        QTest::newRow("intersects 1:10000, old numbers") << 1 << 10000 << 0 << 1;
        QTest::newRow("within 1:5000") << 0 << 5000 << 1 << 0;
    }
    void listEqualsTheCommandLineInEveryMode() {
        QFETCH(int, scalePosition);
        QFETCH(int, denominator);
        QFETCH(int, mode);
        QFETCH(int, old);
        App app;
        const QString file = boundaryIn(app);
        writeSettings(app, file, scalePosition, mode, old);
        app.start();
        SurveyAreaPage *page = app.pages.surveyArea;
        QCOMPARE(app.window->currentPage(), 9);
        QVERIFY(page->Option_09_1->value());
        QCOMPARE(page->Text_09_File->text(), file);
        QCOMPARE(page->Cmb_09_Mode->listIndex(), mode);
        QCOMPARE(page->Option_09_4->value(), old == 1);
        // Alt+B is the page's Compute, and no other shown button's key.
        QCOMPARE(page->Cmd_09_计算->shortcut(), QKeySequence(QStringLiteral("Alt+B")));
        for (auto *b : app.window->findChildren<QAbstractButton *>())
            if (b != page->Cmd_09_计算 && b->isVisible())
                QVERIFY(b->shortcut() != page->Cmd_09_计算->shortcut());
        page->Cmd_09_计算->click();
        QVERIFY(app.dialogs.messages.empty());

        QStringList args{QStringLiteral("cover"), file, QStringLiteral("--scale"),
                         QString::number(denominator), QStringLiteral("--mode"),
                         QString::fromLatin1(kModes[mode])};
        if (old)
            args << QStringLiteral("--old");
        const Run expected = cli(args);
        QCOMPARE(expected.code, 0);
        QCOMPARE(viewText(page) + QLatin1Char('\n'), expected.out);
        // The map holds the listed sheets and the file's three rings (one a hole).
        const MapScene &scene = page->Map_09->scene();
        const QStringList listed = viewText(page).split(QLatin1Char('\n'));
        QCOMPARE(static_cast<qsizetype>(scene.sheets.size()), listed.size() - 5);
        for (size_t i = 0; i < scene.sheets.size(); ++i)
            QCOMPARE(scene.sheets[i].number, listed.at(static_cast<qsizetype>(i) + 3));
        QCOMPARE(scene.rings.size(), size_t(3));
        if (mode == 1)
            for (const MapSheet &s : scene.sheets)
                QVERIFY(s.inside);
        QVERIFY(page->Cmd_09_保存->isEnabled());
    }

    void settingsAreKeptInTheirSection() {
        App app;
        const QString file = boundaryIn(app);
        app.start();
        SurveyAreaPage *page = app.pages.surveyArea;
        app.window->tabStrip()->setCurrentIndex(8);
        page->Text_09_File->setText(file);
        page->Cmb_09_BL->setListIndex(4);
        page->Cmb_09_Mode->setListIndex(2);
        page->Option_09_4->click();
        app.window->close();
        const QByteArray ini = readAll(app.path("Gridvane.ini"));
        QVERIFY(ini.contains(gbk("[测区分幅]\r\n边界文件=" + file.toStdString() +
                                 "\r\n比例尺=4\r\n方式=2\r\n旧图号=1\r\n")));
        QVERIFY(ini.contains("SelectCard=9\r\n"));
        app.window.reset();
        app.start();
        page = app.pages.surveyArea;
        QCOMPARE(app.window->currentPage(), 9);
        QCOMPARE(page->Text_09_File->text(), file);
        QCOMPARE(page->Cmb_09_BL->listIndex(), 4);
        QCOMPARE(page->Cmb_09_Mode->listIndex(), 2);
        QVERIFY(page->Option_09_4->value());
        QVERIFY(!page->Option_09_3->value());
        QVERIFY(page->Option_09_1->value());
    }

    void untouchedPageWritesNoSection() {
        App app;
        app.start();
        app.window->close();
        QVERIFY(!readAll(app.path("Gridvane.ini")).contains(gbk("测区分幅")));
    }

    // Each bad area gets the command line's own message, and the page goes on working.
    void badAreasGetTheCommandLinesMessages_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("scalePosition");
        QTest::newRow("missing") << QStringLiteral("missing.geojson") << QByteArray() << 3;
        QTest::newRow("empty") << QStringLiteral("empty.geojson") << QByteArray("") << 3;
        QTest::newRow("not a vector file")
            << QStringLiteral("notes.geojson") << QByteArray("these are notes\n") << 3;
        QTest::newRow("a line")
            << QStringLiteral("line.geojson")
            << QByteArray("{\"type\":\"LineString\",\"coordinates\":[[116,39],[117,40]]}") << 3;
        // A province-sized rectangle at 1:5,000: more sheets than the list takes.
        QTest::newRow("too many sheets")
            << QStringLiteral("large.geojson")
            << QByteArray("{\"type\":\"Polygon\",\"coordinates\":[[[80,20],[130,20],[130,50],"
                          "[80,50],[80,20]]]}")
            << 0;
    }
    void badAreasGetTheCommandLinesMessages() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, scalePosition);
        App app;
        const QString file = app.path(name.toUtf8().constData());
        if (!content.isNull())
            writeAll(file, content);
        writeSettings(app, file, scalePosition, 0, 0);
        app.start();
        SurveyAreaPage *page = app.pages.surveyArea;
        page->Cmd_09_计算->click();
        QCOMPARE(app.dialogs.messages.size(), size_t(1));
        const int denominator = scalePosition == 0 ? 5000 : 50000;
        const Run expected = cli({QStringLiteral("cover"), file, QStringLiteral("--scale"),
                                  QString::number(denominator)});
        QCOMPARE(expected.code, 2);
        QCOMPARE(msgText(app.dialogs, 0), expected.err);
        QVERIFY(viewText(page).isEmpty());
        // Still usable: a good file next.
        page->Text_09_File->setText(boundaryIn(app));
        page->Cmb_09_BL->setListIndex(3);
        page->Cmd_09_计算->click();
        QCOMPARE(app.dialogs.messages.size(), size_t(1));
        QVERIFY(viewText(page).endsWith(QStringLiteral("共： 8 幅。")));
    }

    // A CRS the program cannot turn into longitude and latitude, from a Shapefile's .prj.
    void unknownCrsGetsTheCommandLinesMessage() {
        App app;
        const QString shp = app.path("local.shp");
        QProcess ogr;
        ogr.start(QStringLiteral("ogr2ogr"),
                  {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), shp,
                   QStringLiteral(GRIDVANE_EXAMPLES "/survey_area.geojson")});
        QVERIFY(ogr.waitForFinished(60000));
        QCOMPARE(ogr.exitCode(), 0);
        writeAll(app.path("local.prj"), "LOCAL_CS[\"site grid\",UNIT[\"metre\",1]]");
        writeSettings(app, shp, 3, 0, 0);
        app.start();
        app.pages.surveyArea->Cmd_09_计算->click();
        const Run expected =
            cli({QStringLiteral("cover"), shp, QStringLiteral("--scale"), QStringLiteral("50000")});
        QCOMPARE(expected.code, 2);
        QVERIFY(expected.err.contains(QStringLiteral("坐标系")));
        QCOMPARE(app.dialogs.messages.size(), size_t(1));
        QCOMPARE(msgText(app.dialogs, 0), expected.err);
    }

    // The picture through the page's save dialog, in each format.
    void exportWritesPngSvgAndPdf() {
        App app;
        const QString file = boundaryIn(app);
        writeSettings(app, file, 3, 0, 0);
        app.start();
        SurveyAreaPage *page = app.pages.surveyArea;
        // Without a result there is nothing to export.
        page->Cmd_09_导出->click();
        QCOMPARE(app.dialogs.messages.size(), size_t(1));
        page->Cmd_09_计算->click();
        const QStringList numbers = viewText(page)
                                        .split(QLatin1Char('\n'))
                                        .filter(QRegularExpression(QStringLiteral("^J50E")));
        QCOMPARE(numbers.size(), 8);
        QString proposedTitle;
        bool a3 = false, portrait = false;
        page->askLayout = [&](const SheetIndexLayout &proposed) {
            proposedTitle = proposed.title;
            SheetIndexLayout l = proposed;
            l.title = QStringLiteral("西乡东乡测区接图表");
            l.a3 = a3;
            l.portrait = portrait;
            return std::optional<SheetIndexLayout>(l);
        };

        // PNG: 300 dpi, A4 landscape; a word when it is written.
        app.dialogs.saveNames.push_back(app.path("index.png"));
        page->Cmd_09_导出->click();
        QCOMPARE(msgText(app.dialogs, app.dialogs.messages.size() - 1),
                 QStringLiteral("接图表已导出到“%1”。").arg(app.path("index.png")));
        QCOMPARE(proposedTitle, QStringLiteral("county"));
        // Named after the title, beside the boundary file.
        QCOMPARE(app.dialogs.lastProposed, app.path("西乡东乡测区接图表.png"));
        QImage png(app.path("index.png"));
        QCOMPARE(png.size(), QSize(3508, 2480)); // 297 x 210 mm at 300 dpi
        QCOMPARE(png.dotsPerMeterX(), 11811);
        QCOMPARE(png.dotsPerMeterY(), 11811);
        // The same as A3 portrait.
        a3 = true;
        portrait = true;
        app.dialogs.saveNames.push_back(app.path("index-a3"));
        page->Cmd_09_导出->click();
        QCOMPARE(QImage(app.path("index-a3.png")).size(), QSize(3508, 4961)); // 297 x 420 mm
        a3 = false;
        portrait = false;

        // SVG: every number as text, the boundary as a path.
        app.dialogs.saveNames.push_back(app.path("index.svg"));
        page->Cmd_09_导出->click();
        const QString svg = QString::fromUtf8(readAll(app.path("index.svg")));
        QFile::copy(app.path("index.svg"), QStringLiteral(GRIDVANE_ARTEFACTS "/sheet-index.svg"));
        for (const QString &n : numbers)
            QVERIFY2(svg.contains(QRegularExpression(QStringLiteral("<text[^>]*>\\s*") + n +
                                                     QStringLiteral("\\s*</text>"))),
                     qPrintable(n));
        QVERIFY(svg.contains(QStringLiteral("西乡东乡测区接图表")));
        QVERIFY(svg.contains(QStringLiteral("<path")));
        // Its text names fonts other programs find on Chinese Windows and on Linux.
        QVERIFY(svg.contains(QStringLiteral("font-family=\"%1\"").arg(QLatin1String(kSvgFontFamilies))));
        QVERIFY(!svg.contains(QRegularExpression(QStringLiteral("font-family=\"(?!'Microsoft YaHei')"))));
        // The datum the file's degrees are on: GeoJSON's own, WGS 84.
        QVERIFY(svg.contains(QStringLiteral(">WGS 84</text>")));

        // PDF: poppler renders it and reads its Chinese text back.
        app.dialogs.saveNames.push_back(app.path("index.pdf"));
        page->Cmd_09_导出->click();
        QVERIFY(readAll(app.path("index.pdf")).startsWith("%PDF"));
        QDir().mkpath(QStringLiteral(GRIDVANE_ARTEFACTS));
        QFile::copy(app.path("index.pdf"), QStringLiteral(GRIDVANE_ARTEFACTS "/sheet-index.pdf"));
        const Run text = run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-layout"), app.path("index.pdf"), QStringLiteral("-")});
        QCOMPARE(text.code, 0);
        QVERIFY2(text.out.contains(QStringLiteral("西乡东乡测区接图表")), qPrintable(text.out));
        QVERIFY(text.out.contains(QStringLiteral("完整图幅")));
        QVERIFY2(text.out.contains(QStringLiteral("共 8 幅")), qPrintable(text.out));
        QVERIFY(text.out.contains(QStringLiteral("中央经线 117°")));
        QVERIFY(text.out.contains(QStringLiteral("1：100 万图幅：J50　")) ||
                text.out.contains(QStringLiteral("1：100 万图幅：J50\n")));
        for (const QString &n : numbers)
            QVERIFY2(text.out.contains(n), qPrintable(n));
        const Run render =
            run(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                 QStringLiteral("-singlefile"), app.path("index.pdf"),
                 QStringLiteral(GRIDVANE_ARTEFACTS "/sheet-index-pdf")});
        QCOMPARE(render.code, 0);
        QImage rendered(QStringLiteral(GRIDVANE_ARTEFACTS "/sheet-index-pdf.png"));
        QCOMPARE(rendered.size(), QSize(702, 496)); // A4 landscape at 60 dpi, rounded up
        QFile::copy(app.path("index.png"), QStringLiteral(GRIDVANE_ARTEFACTS "/sheet-index.png"));

        // Any other ending is refused with a word, nothing written.
        size_t before = app.dialogs.messages.size();
        app.dialogs.saveNames.push_back(app.path("index.jpg"));
        page->Cmd_09_导出->click();
        QVERIFY(!QFile::exists(app.path("index.jpg")));
        QCOMPARE(app.dialogs.messages.size(), before + 1);
        // A folder that cannot be written: the write's own message, and no word of success.
        app.dialogs.saveNames.push_back(app.path("no/such/folder/index.png"));
        page->Cmd_09_导出->click();
        QCOMPARE(app.dialogs.messages.size(), before + 2);
        QVERIFY(msgText(app.dialogs, before + 1).contains(QStringLiteral("no/such/folder")));
        // The export ran as a job the user could stop, and left no box or cursor behind.
        QVERIFY(app.dialogs.stopQuestions >= 1);
        QCOMPARE(app.dialogs.stoppablesOpen, 0);
        QCOMPARE(app.dialogs.waitCursorOn, 0);
    }

    // Every sheet number printed legibly (at least 1.5 mm, read back from the PDF by poppler),
    // on one page where the paper allows, else on A3 or on tiles after an overview, as the
    // user chooses when asked. The PDFs and a rendering of their pages are kept for a look.
    void everyNumberIsPrintedLegibly_data() {
        QTest::addColumn<int>("scalePosition");
        QTest::addColumn<bool>("a3");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("preferTiles");
        for (auto [name, position] : {std::pair("50000", 3), std::pair("10000", 1),
                                      std::pair("5000", 0)}) {
            QTest::newRow(qPrintable(QStringLiteral("1:%1 A4 landscape").arg(name)))
                << position << false << false << false;
            QTest::newRow(qPrintable(QStringLiteral("1:%1 A4 portrait, tiles").arg(name)))
                << position << false << true << true;
            QTest::newRow(qPrintable(QStringLiteral("1:%1 A3 landscape").arg(name)))
                << position << true << false << true;
        }
    }
    void everyNumberIsPrintedLegibly() {
        QFETCH(int, scalePosition);
        QFETCH(bool, a3);
        QFETCH(bool, portrait);
        QFETCH(bool, preferTiles);
        App app;
        writeSettings(app, boundaryIn(app), scalePosition, 0, 0);
        app.start();
        SurveyAreaPage *page = app.pages.surveyArea;
        page->Cmd_09_计算->click();
        QStringList numbers;
        for (const MapSheet &s : page->Map_09->scene().sheets)
            numbers << s.number;
        QVERIFY(!numbers.isEmpty());
        page->askLayout = [&](const SheetIndexLayout &proposed) {
            SheetIndexLayout l = proposed;
            l.a3 = a3;
            l.portrait = portrait;
            l.producer = QStringLiteral("某测绘院");
            return std::optional<SheetIndexLayout>(l);
        };
        const QString tag = QString::fromLatin1(QTest::currentDataTag())
                                .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")),
                                         QStringLiteral("-"));
        const QString pdf = app.path(qPrintable(tag + QStringLiteral(".pdf")));
        // Where the paper is too small, a question comes first: answered 取消 the first time,
        // to read it, and nothing is written; without one, the picture is written at once.
        app.dialogs.saveNames.push_back(pdf);
        app.dialogs.answers.push_back(Answer::Cancel);
        const size_t before = app.dialogs.messages.size();
        page->Cmd_09_导出->click();
        const bool asked = app.dialogs.answers.empty();
        app.dialogs.answers.clear();
        QCOMPARE(QFile::exists(pdf), !asked);
        bool tiles = false;
        if (asked) {
            const QString question = msgText(app.dialogs, before);
            QVERIFY2(question.contains(QStringLiteral("小于 1.5 毫米")), qPrintable(question));
            const bool largerOffered = question.contains(QStringLiteral("改用"));
            tiles = preferTiles || !largerOffered;
            app.dialogs.answers.push_back(largerOffered == tiles ? Answer::No : Answer::Yes);
            app.dialogs.saveNames.push_back(pdf);
            page->Cmd_09_导出->click();
            QVERIFY(app.dialogs.answers.empty());
            QVERIFY(QFile::exists(pdf));
        }
        QDir().mkpath(QStringLiteral(GRIDVANE_ARTEFACTS));
        const QString kept = QStringLiteral(GRIDVANE_ARTEFACTS "/sheet-index-") + tag;
        QFile::remove(kept + QStringLiteral(".pdf"));
        QFile::copy(pdf, kept + QStringLiteral(".pdf"));

        // poppler's words with their boxes, page by page.
        const Run info = run(QStringLiteral("pdfinfo"), {pdf});
        const QRegularExpressionMatch pagesMatch =
            QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info.out);
        QVERIFY(pagesMatch.hasMatch());
        const int pages = pagesMatch.captured(1).toInt();
        QCOMPARE(pages > 1, tiles);
        const Run boxes = run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
        QCOMPARE(boxes.code, 0);
        const QRegularExpression word(QStringLiteral(
            "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
        const QStringList pageTexts = boxes.out.split(QStringLiteral("<page "));
        QSet<QString> printed;
        for (int pg = 1; pg < pageTexts.size(); ++pg) {
            if (tiles && pg == 1)
                continue; // the overview carries the tiles, not the numbers
            for (const QRegularExpressionMatch &m : word.globalMatch(pageTexts[pg])) {
                const QString text = m.captured(5);
                if (!numbers.contains(text))
                    continue;
                const double height = m.captured(4).toDouble() - m.captured(2).toDouble();
                QVERIFY2(height >= kMinNumberPoints * 0.95,
                         qPrintable(text + QStringLiteral(" %1 pt").arg(height)));
                printed.insert(text);
            }
        }
        for (const QString &n : numbers)
            QVERIFY2(printed.contains(n), qPrintable(n + QStringLiteral(" not printed")));
        // A look at the first page and, with tiles, the second.
        for (int pg = 1; pg <= std::min(pages, 2); ++pg)
            QCOMPARE(run(QStringLiteral("pdftoppm"),
                         {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("50"),
                          QStringLiteral("-f"), QString::number(pg), QStringLiteral("-l"),
                          QString::number(pg), QStringLiteral("-singlefile"), pdf,
                          kept + QStringLiteral("-p%1").arg(pg)})
                         .code,
                     0);
        // The footer's rows never overlap: the legend's words lie above the notes' lines.
        double legendBottom = 0, notesTop = 1e9;
        for (const QRegularExpressionMatch &m : word.globalMatch(pageTexts.value(1))) {
            const QString text = m.captured(5);
            if (text.contains(QStringLiteral("完整图幅")) || text.contains(QStringLiteral("测区边界")))
                legendBottom = std::max(legendBottom, m.captured(4).toDouble());
            if (text.startsWith(QStringLiteral("坐标系")) || text.startsWith(QStringLiteral("图幅：")))
                notesTop = std::min(notesTop, m.captured(2).toDouble());
        }
        QVERIFY2(legendBottom > 0 && notesTop < 1e9 && legendBottom <= notesTop,
                 qPrintable(QStringLiteral("%1 %2").arg(legendBottom).arg(notesTop)));
        QVERIFY(boxes.out.contains(QStringLiteral("某测绘院")));
    }

    // The map at 100 % and 200 %, kept for a look; and what the eye would check, by pixels: the
    // sheets' fill inside the map and the boundary's red.
    void mapShowsTheAreaAtBothScales() {
        App app;
        SurveyAreaPage *page = computedExample(app);
        saveArtefact(app.window.get(), QStringLiteral("survey-area-page-100.png"), 1);
        saveArtefact(app.window.get(), QStringLiteral("survey-area-page-200.png"), 2);
        QImage map = page->Map_09->grab().toImage();
        int cut = 0, red = 0;
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x) {
                const QColor c = map.pixelColor(x, y);
                cut += c == SheetMapPainter::cutFill();
                red += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY(cut > map.width() * map.height() / 4);
        QVERIFY(red > 200);
    }

    // The region page's rectangle and the contained page's sheet, opened on the map: the sheets
    // of a sheet's own rectangle are the ones the contained page lists.
    void regionAndContainedPagesOpenTheirAreas() {
        App app;
        app.start();
        RegionPage *region = app.pages.region;
        app.window->tabStrip()->setCurrentIndex(1);
        region->Text_02_ld_L->setText(QStringLiteral("116"));
        region->Text_02_ld_B->setText(QStringLiteral("39"));
        region->Text_02_ru_L->setText(QStringLiteral("116 30 00"));
        region->Text_02_ru_B->setText(QStringLiteral("39 20 00"));
        region->Cmb_02_BL->setListIndex(3);
        region->Cmd_02_在图上显示->click();
        SurveyAreaPage *page = app.pages.surveyArea;
        QCOMPARE(app.window->currentPage(), 9);
        QVERIFY(page->Option_09_2->value());
        QCOMPARE(page->Cmb_09_BL->listIndex(), 3);
        region->Cmd_02_计算->click();
        const QStringList fromRegion =
            region->Text_02_View01->toPlainText().split(QLatin1Char('\n')).filter(
                QRegularExpression(QStringLiteral("^J50E")));
        const QStringList onMap = viewText(page).split(QLatin1Char('\n')).filter(
            QRegularExpression(QStringLiteral("^J50E")));
        QCOMPARE(onMap.size(), 4);
        QCOMPARE(QSet<QString>(onMap.begin(), onMap.end()),
                 QSet<QString>(fromRegion.begin(), fromRegion.end()));
        QVERIFY(viewText(page).contains(QStringLiteral("经度")));

        ContainedPage *contained = app.pages.contained;
        app.window->tabStrip()->setCurrentIndex(4);
        contained->Text_05_In_TH->setText(QStringLiteral("J-50-5"));
        contained->Cmb_05_BL->setListIndex(1); // 1:10,000
        contained->Cmd_05_计算->click();
        const QStringList fromContained =
            contained->Text_05_View01->toPlainText().split(QLatin1Char('\n')).filter(
                QRegularExpression(QStringLiteral("^J50G")));
        QCOMPARE(fromContained.size(), 64);
        contained->Cmd_05_在图上显示->click();
        QCOMPARE(app.window->currentPage(), 9);
        const QStringList sheetOnMap = viewText(page).split(QLatin1Char('\n')).filter(
            QRegularExpression(QStringLiteral("^J50G")));
        QCOMPARE(QSet<QString>(sheetOnMap.begin(), sheetOnMap.end()),
                 QSet<QString>(fromContained.begin(), fromContained.end()));
        for (const MapSheet &s : page->Map_09->scene().sheets)
            QVERIFY(s.inside);
        QVERIFY(app.dialogs.messages.empty());
        // A number that is none is said so, as the contained page says it.
        contained->Text_05_In_TH->setText(QStringLiteral("X99"));
        contained->Cmd_05_在图上显示->click();
        QCOMPARE(app.dialogs.messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(app.dialogs.messages[0].title), QStringLiteral("图号错误"));
    }

    // A double-click on a sheet of the map opens it on the parameters page, computed.
    void doubleClickOpensTheSheetOnTheParametersPage() {
        App app;
        SurveyAreaPage *page = computedExample(app);
        const MapScene &scene = page->Map_09->scene();
        const MapSheet &first = scene.sheets.front();
        const QPointF centre = page->Map_09->view().toPixel(
            QPointF((first.west + first.east) / 2, (first.south + first.north) / 2),
            page->Map_09->size());
        QTest::mouseDClick(page->Map_09, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCOMPARE(app.window->currentPage(), 3);
        ParametersPage *parameters = app.pages.parameters;
        QCOMPARE(parameters->Text_03_In_TH->text(), first.number);
        QCOMPARE(parameters->Text_03V[2]->text(), first.number);
        QVERIFY(app.dialogs.messages.empty());
    }

    // A list longer than the editable view goes to the line view, whole, and Save writes it.
    // 取消 while the cover runs: the job ends at the library's next look, no message, and
    // nothing of the area before stays on the page as if it were this one's answer.
    void aStoppedCoverLeavesNothingStanding() {
        App app;
        SurveyAreaPage *page = computedExample(app);
        QVERIFY(!viewText(page).isEmpty());
        QVERIFY(!page->Map_09->scene().sheets.empty());
        // A survey area of 10,000 jagged vertices at 1:5,000: the library asks many times.
        const QString big = app.path("jagged.geojson");
        QString json = QStringLiteral("{\"type\":\"Feature\",\"properties\":{},\"geometry\":"
                                      "{\"type\":\"Polygon\",\"coordinates\":[[");
        for (int i = 0; i <= 10000; ++i) {
            const int j = i % 10000; // the last point is the first
            const double a = 2 * M_PI * j / 10000, r = 0.8 + 0.1 * ((j % 7) / 6.0);
            json += QLatin1Char('[') + QString::number(116 + r * std::cos(a), 'f', 9) +
                    QLatin1Char(',') + QString::number(39 + r * std::sin(a), 'f', 9) +
                    QLatin1String(i < 10000 ? "]," : "]]]}}");
        }
        writeAll(big, json.toUtf8());
        page->Text_09_File->setText(big);
        page->Cmb_09_BL->setListIndex(0); // 1:5,000
        app.dialogs.stopAt = 1;
        page->Cmd_09_计算->click();
        QVERIFY2(app.dialogs.messages.empty(),
                 app.dialogs.messages.empty() ? "" : app.dialogs.messages[0].text.c_str());
        QVERIFY(app.dialogs.stopQuestions >= 1);
        QCOMPARE(app.dialogs.stoppablesOpen, 0);
        QCOMPARE(app.dialogs.waitCursorOn, 0);
        QVERIFY(viewText(page).isEmpty());
        QVERIFY(page->Map_09->scene().sheets.empty());
        // Not stopped, the same area is covered to its end.
        app.dialogs.stopAt = 0;
        page->Cmd_09_计算->click();
        QVERIFY(app.dialogs.messages.empty());
        QVERIFY(!page->Map_09->scene().sheets.empty());
    }

    // 放大地图: the same map in a window of its own that can be resized, with the gestures of
    // the page's: a double-click there opens the sheet too; a new result reaches it.
    void largeMapIsTheSameMapInAResizableWindow() {
        App app;
        SurveyAreaPage *page = computedExample(app);
        page->Cmd_09_放大->click();
        QWidget *w = page->Window_09_Map;
        QVERIFY(w && w->isVisible());
        QVERIFY(w->isWindow());
        QVERIFY(w->maximumSize().width() > 2000); // nothing holds its size
        QVERIFY(w->width() > page->Map_09->width() * 3 / 2);
        w->resize(700, 500);
        QTRY_COMPARE(page->Map_09_Large->size(), QSize(700, 500));
        // The area fills the window it is given, as it fills the page's map.
        const MapView fitted = MapView::fitting(page->Map_09->scene().extent(), QSizeF(700, 500));
        QCOMPARE(page->Map_09_Large->view().pixelsPerDegree, fitted.pixelsPerDegree);
        QVERIFY(page->Map_09_Large->view().pixelsPerDegree >
                page->Map_09->view().pixelsPerDegree * 1.5);
        QCOMPARE(page->Map_09_Large->scene().sheets.size(), page->Map_09->scene().sheets.size());
        saveArtefact(w, QStringLiteral("survey-area-large-map.png"), 1);
        const MapSheet &first = page->Map_09_Large->scene().sheets.front();
        const QPointF centre = page->Map_09_Large->view().toPixel(
            QPointF((first.west + first.east) / 2, (first.south + first.north) / 2),
            page->Map_09_Large->size());
        QTest::mouseDClick(page->Map_09_Large, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        QCOMPARE(app.window->currentPage(), 3);
        QCOMPARE(app.pages.parameters->Text_03_In_TH->text(), first.number);
        // A failed 计算 empties it as it empties the page's map.
        page->Text_09_File->setText(app.path("gone.geojson"));
        page->Cmd_09_计算->click();
        QVERIFY(page->Map_09_Large->scene().sheets.empty());
    }

    // A 计算 that fails (the file is gone) empties the page too, and says why.
    void aFailedCoverLeavesNothingStanding() {
        App app;
        SurveyAreaPage *page = computedExample(app);
        QVERIFY(!page->Map_09->scene().sheets.empty());
        page->Text_09_File->setText(app.path("gone.geojson"));
        page->Cmd_09_计算->click();
        QCOMPARE(app.dialogs.messages.size(), size_t(1));
        QVERIFY(viewText(page).isEmpty());
        QVERIFY(page->Map_09->scene().sheets.empty());
    }

    void longListGoesToTheLineViewAndIsSaved() {
        App app;
        writeSettings(app, boundaryIn(app), 0, 0, 0);
        app.start();
        SurveyAreaPage *page = app.pages.surveyArea;
        page->listParts.editableLines = 50;
        page->Cmd_09_计算->click();
        QVERIFY(page->Text_09_Lines->isVisibleTo(app.window.get()));
        const Run expected = cli({QStringLiteral("cover"), page->Text_09_File->text(),
                                  QStringLiteral("--scale"), QStringLiteral("5000")});
        const QStringList lines = expected.out.split(QLatin1Char('\n'));
        QVERIFY(lines.size() > 60);
        app.dialogs.saveNames.push_back(app.path("list.txt"));
        page->Cmd_09_保存->click();
        // The region page's file: GBK, CR LF, the view's text and one more CR LF, which is the
        // command line's text.
        std::string utf8;
        text::GbkCodec codec;
        QVERIFY(codec.fromGbk(readAll(app.path("list.txt")).toStdString(), utf8));
        QString saved = QString::fromStdString(utf8);
        QVERIFY(!saved.contains(QRegularExpression(QStringLiteral("[^\r]\n"))));
        QCOMPARE(saved.replace(QStringLiteral("\r\n"), QStringLiteral("\n")), expected.out);
    }
};

QTEST_MAIN(SurveyAreaPageTest)
#include "survey_area_page_test.moc"
