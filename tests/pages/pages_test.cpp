// The five pages driven through their controls, as a user drives them, in a temporary program
// folder with a real settings file and scripted dialogs.
#include "geodesy/ellipsoid.h"
#include "geodesy/sheet_geometry.h"
#include "pages/contained_page.h"
#include "pages/conversion_page.h"
#include "pages/pages.h"
#include "pages/parameters_page.h"
#include "pages/point_page.h"
#include "pages/region_page.h"
#include "pages/standards_pages.h"
#include "shell/controls/check_box.h"
#include "shell/controls/combo.h"
#include "shell/controls/line_view.h"
#include "shell/controls/option_button.h"
#include "shell/controls/progress_bar.h"
#include "shell/controls/text_input.h"
#include "shell/main_window.h"
#include "page_app.h"
#include "support/text_file.h"

#include <QClipboard>
#include <QAbstractButton>
#include <QStandardPaths>
#include <QMessageBox>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace gridvane;
using gridvane::testing::gbk;
using gridvane::testing::readAll;
using gridvane::testing::ScriptedDialogs;
using gridvane::testing::writeAll;
using gridvane::testing::App;
using gridvane::testing::msgText;


// Each private slot is one test, run by Qt Test in declaration order. Most build a fresh App, so
// the pages, the settings file and the scripted dialogs start from nothing. They act through the
// pages' public controls, then read back views, recorded messages, the settings write counter and
// files in the temporary folder.
class PagesTest : public QObject {
    Q_OBJECT
private slots:
    // Lays the chart out for both standards, three pixel sizes and two zooms. Every caption's box
    // must hold the text's bounding rectangle, measured with the caption's own font and flags.
    void chartCaptionsFitWholeAtAnyFontAndScale() {
        // The old chart's second-row boxes used to cut "144幅1：10万" to "44幅1：10万".
        for (bool newStandard : {false, true})
            for (int pixel : {12, 16, 22})
                for (double zoom : {1.0, 2.0}) {
                    // The chart is painted through grab() before captions() is read, so the boxes
                    // checked are those of an actual paint at this size and font.
                    StandardsChart chart(newStandard);
                    QFont f = chart.font();
                    f.setPixelSize(pixel);
                    f.setFamily(QStringLiteral("WenQuanYi Zen Hei"));
                    chart.setFont(f);
                    chart.resize(StandardsChart::naturalSize() * zoom);
                    chart.grab();
                    QVERIFY(!chart.captions().empty());
                    for (const auto &c : chart.captions()) {
                        // boundingRect, given the box and the flags, wraps the text as drawing it
                        // would, so need is the room the caption really takes inside that box.
                        const QRectF need =
                            QFontMetricsF(c.font).boundingRect(c.box, c.flags, c.text);
                        // The 0.01 allows for floating-point rounding in the metrics; anything
                        // wider or taller than the box means a clipped caption.
                        QVERIFY2(need.width() <= c.box.width() + 0.01 &&
                                     need.height() <= c.box.height() + 0.01,
                                 qPrintable(c.text));
                    }
                    // Only the old standard's chart is searched for these two captions, whose line
                    // break puts the sheet count above the scale.
                    if (!newStandard) {
                        QStringList texts;
                        for (const auto &c : chart.captions())
                            texts << c.text;
                        QVERIFY(texts.contains(QStringLiteral("144幅\n1：10万")));
                        QVERIFY(texts.contains(QStringLiteral("16幅\n1：25万")));
                    }
                }
    }

    // fitTabStop must set the view's tab distance past the width of the longest first-column
    // entry, here the ten-character new number, so the text after each TAB starts in a column of
    // its own.
    void comparisonViewTabStopClearsTheFirstColumn() {
        QTextEdit view;
        const QString text = QStringLiteral("G50H149071\tG-50-113-(20)-a\nK49\tK-49\n");
        view.setPlainText(text);
        fitTabStop(&view, text);
        const qreal first =
            QFontMetricsF(view.font()).horizontalAdvance(QStringLiteral("G50H149071"));
        QVERIFY(view.tabStopDistance() > first);
    }

    void formatHelpTableLinesUp() {
        // The help's rows are laid out with blanks and ideographic spaces: in its font every
        // row's new and old numbers start at the same place.
        const Message help = formatHelpMessage();
        QVERIFY(help.table);
        QMessageBox box;
        QAbstractButton *tryAgain = nullptr, *cont = nullptr;
        prepareMessageBox(box, help, tryAgain, cont);
        auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        const QFontMetricsF m(label->font());
        // Split on CRLF, the text starts with the title, a blank line and the column heading, so
        // mid(3, 8) is the eight scale rows from 1:1,000,000 down to 1:5,000.
        const QStringList rows =
            QString::fromStdString(help.text).split(QStringLiteral("\r\n")).mid(3, 8);
        QCOMPARE(rows.size(), 8);
        // The width up to the first 'K' is where the new number starts; every row must give
        // exactly the first row's figure, with no tolerance.
        const qreal newColumn = m.horizontalAdvance(rows[0].left(rows[0].indexOf(u'K')));
        QVERIFY(newColumn > 0);
        for (const QString &row : rows) {
            QCOMPARE(m.horizontalAdvance(row.left(row.indexOf(u'K'))), newColumn);
            // Where a row has an old number ("K-" after its start), that column's start must equal
            // the second row's.
            if (row.indexOf(QStringLiteral("K-")) > 0)
                QCOMPARE(m.horizontalAdvance(row.left(row.indexOf(QStringLiteral("K-")))),
                         m.horizontalAdvance(rows[1].left(rows[1].indexOf(QStringLiteral("K-")))));
        }
    }

    // Two start-ups with an unwritable program folder, one without and one with a settings folder
    // given. The about page's note must show the same visible text in both, while its tooltip
    // opens with the case's reason and contains the settings file's path.
    void aboutPageSaysWhereTheSettingsAreAndWhy() {
        // Test mode points QStandardPaths at test locations, so the configuration file written
        // here stays out of the user's real folder; it is switched off again at the end.
        QStandardPaths::setTestModeEnabled(true);
        struct Case {
            bool installed; // settings folder given, as an installed copy has it
            QString reason;
        };
        for (const Case &c : {Case{false, QStringLiteral("程序文件夹不能写入，设置文件保存在：")},
                              Case{true, QStringLiteral("设置文件保存在：")}}) {
            ScriptedDialogs dialogs;
            // Both folders are deleted at the end of each pass, so each case gets fresh ones.
            QTemporaryDir lock, config;
            MainWindowOptions o;
            // Nobody, root included, can create files in /proc.
            o.programDir = QStringLiteral("/proc");
            if (c.installed)
                o.settingsFolder = config.path();
            // The lock file is pointed at a writable temporary folder, the program folder being
            // unwritable here.
            o.lockPath = lock.path() + QStringLiteral("/lock");
            o.dialogs = &dialogs;
            MainWindow w(o);
            installPages(w);
            QVERIFY(w.startUp());
            auto *note = w.findChild<QLabel *>(QStringLiteral("Label_08_Settings"));
            QVERIFY(note && !note->isHidden());
            QCOMPARE(note->text(), QStringLiteral("设置文件保存在\n用户配置文件夹")); // whole words
            // Only the tooltip tells the two cases apart: the not-installed one must explain that
            // the program folder could not be written.
            QVERIFY2(note->toolTip().startsWith(c.reason), qPrintable(note->toolTip()));
            QVERIFY(note->toolTip().contains(w.settings().fixedPath()));
            w.close();
            // Without a settings folder the file went to the test-mode configuration location,
            // which no temporary folder cleans up, so it is removed here.
            if (!c.installed)
                QFile::remove(w.settings().fixedPath());
        }
        QStandardPaths::setTestModeEnabled(false);
    }

    // Enters the link image and checks that the lit image appears. A click on it must hand exactly
    // one URL, ending in the help index, to the dialogs. Entering the about picture must hide the
    // lit image again.
    void aboutPageLinkLightsUpAndOpensTheGuide() {
        App app;
        app.start();
        app.window->tabStrip()->setCurrentIndex(7);
        auto *link = app.window->findChild<QWidget *>(QStringLiteral("Image_Link"));
        auto *lit = app.window->findChild<QWidget *>(QStringLiteral("Image_LinkLit"));
        auto *about = app.window->findChild<QWidget *>(QStringLiteral("Image_About"));
        QVERIFY(!lit->isVisible());
        // mouseMove alone does not reliably deliver an enter event to a widget, so one is sent to
        // it directly.
        QTest::mouseMove(link);
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(link, &enter);
        QVERIFY(lit->isVisible());
        // 387 pixels is 5805 twips at 15 twips per pixel.
        QCOMPARE(about->width(), 387); // 5805 twips
        app.dialogs.openedUrls.clear();
        QTest::mouseClick(lit, Qt::LeftButton);
        QCOMPARE(app.dialogs.openedUrls.size(), 1);
        QVERIFY(app.dialogs.openedUrls.front().endsWith(QStringLiteral("/help/index.html")));
        QTest::mouseMove(about);
        QCoreApplication::sendEvent(about, &enter);
        QVERIFY(!lit->isVisible());
    }

    // For the chart tabs 5 and 6, a double click on the chart in frame tab + 1 (Picture_06,
    // Picture_07) must collapse the window; expand() restores it before the next tab.
    void aDoubleClickOnAChartCollapsesTheWindow() {
        App app;
        app.start();
        for (int tab : {5, 6}) {
            app.window->tabStrip()->setCurrentIndex(tab);
            auto *chart = app.window->frame(tab + 1)->findChild<QWidget *>(
                QStringLiteral("Picture_0%1").arg(tab + 1));
            QVERIFY(chart);
            QTest::mouseDClick(chart, Qt::LeftButton);
            QVERIFY(app.window->isCollapsed());
            app.window->expand();
        }
    }

    // ---- the settings file ----
    // A start with nothing to add or change writes nothing (it wrote and synced the file twice).
    // The first start writes the default file; the second adds the keys the default file does
    // not have (the survey-area page's); from then on the file holds every key.
    void anUnchangedStartWritesNothing() {
        // The loop brings the file to its full set of keys; only the third start, below, is
        // measured.
        App app;
        for (int i = 0; i < 2; ++i) {
            app.start();
            app.window->close();
            app.window.reset();
        }
        // Both the counter and the bytes are checked: keyFileWrites counts any write, even one of
        // the same content, and the byte comparison catches any change to the file.
        const QByteArray before = readAll(app.path("Gridvane.ini"));
        app.start();
        QCOMPARE(app.window->settings().keyFileWrites(), 0);
        QCOMPARE(readAll(app.path("Gridvane.ini")), before);
    }

    void settingsAreWrittenInOneReplaceAtStartUpAndAtClosing() {
        App app;
        app.start();
        app.window->close();
        // Five keys lost from the file: start-up adds them all in one write (besides the page
        // switch's SelectCard), where each used to be a write of its own.
        QByteArray text = readAll(app.path("Gridvane.ini"));
        // The file is GBK text with CRLF line ends, so each line is encoded through gbk() before
        // it is searched for and removed.
        for (const char *line : {"纬度B=\r\n", "纬度ld_B=\r\n", "图号=\r\n", "文件名=\r\n",
                                 "输出旧图号=False\r\n"})
            text.replace(gbk(line), QByteArray());
        writeAll(app.path("Gridvane.ini"), text);
        app.window.reset();
        // The new start reads the shortened file; the single write counted below must put back
        // every removed key.
        app.start();
        // The page switch's SelectCard holds the value the file has: no second write.
        QCOMPARE(app.window->settings().keyFileWrites(), 1);
        // Every page's section must still be in the file after that one write.
        for (const char *section : {"PointMap", "RegionMaps", "MapsParameter", "NewOldMap"})
            QVERIFY(readAll(app.path("Gridvane.ini")).contains(gbk(section)));
        QVERIFY(readAll(app.path("Gridvane.ini")).contains(gbk("纬度B=\r\n")));

        // Five changed pages: one write at closing, every page's value in it.
        app.pages.point->Text_01_L->setText(QStringLiteral("116"));
        app.pages.region->Text_02_ld_L->setText(QStringLiteral("117"));
        app.pages.parameters->Text_03_In_TH->setText(QStringLiteral("J50"));
        app.pages.conversion->Text_04_In_TH->setText(QStringLiteral("K49"));
        app.pages.contained->Text_05_In_TH->setText(QStringLiteral("K-49"));
        // Each setText above marks its own page once; Changes reports the count per page.
        for (PageId page : {kPointPage, kRegionPage, kParametersPage, kConversionPage,
                            kContainedPage})
            QCOMPARE(app.window->state().Changes(page), int16_t(1));
        const int before = app.window->settings().keyFileWrites();
        app.window->close();
        QCOMPARE(app.window->settings().keyFileWrites(), before + 1);
        const QByteArray after = readAll(app.path("Gridvane.ini"));
        for (const char *line : {"经度L=116\r\n", "经度ld_L=117\r\n", "图号=J50\r\n",
                                 "图号=K49\r\n", "图号=K-49\r\n"})
            QVERIFY2(after.contains(gbk(line)), line);
    }

    // ---- the keyboard ----
    void tabVisitsEachPageInReadingOrderThenItsButtons_data() {
        // The fields of each page as they stand, top to bottom and each row left to right (the
        // option groups' buttons inside their boxes), then the enabled buttons, then the views.
        QTest::addColumn<int>("tab");
        // tab is the tab-strip index, order the object names focus must pass through, starting
        // from the first, and batch whether the conversion page is switched to batch mode first.
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<bool>("batch");
        // Each list ends with its first name again: after the last view, Tab reaches the tab strip
        // and then comes round to the page's first field.
        QTest::newRow("point") << 0
                               << QStringList{"Text_01_L",      "Text_01_B",   "Opt_01_Out_1",
                                              "Opt_01_Out_2",   "Opt_01_Out_3", "Check__01_Out1",
                                              "Check__01_Out2", "Cmd_01_计算",
                                              "Text_01_View01", "TabStrip1",  "Text_01_L"}
                               << false;
        QTest::newRow("region") << 1
                                << QStringList{"Text_02_ld_L", "Text_02_ld_B", "Text_02_ru_L",
                                               "Text_02_ru_B", "Cmb_02_BL",    "Option_02_1",
                                               "Option_02_2",  "Cmd_02_计算",  "Cmd_02_在图上显示",
                                               "Text_02_View01", "TabStrip1",  "Text_02_ld_L"}
                                << false;
        // The default-ellipsoid button stands among the fields it fills.
        QTest::newRow("parameters")
            << 2
            << QStringList{"Text_03_In_TH", "Combo_03_1",  "Text1_3_ChangZhou", "Text1_3_BianLv",
                           "Cmd_03_Default", "Option_03_1", "Option_03_2",      "Cmd_03_计算",
                           "Cmd_03_XLTH",   "Text_03_View01", "TabStrip1",      "Text_03_In_TH"}
            << false;
        // Single-sheet mode: the batch panel is hidden and skipped. The result box is read-only
        // but can be reached, to copy from it.
        QTest::newRow("conversion")
            << 3
            << QStringList{"Opt_04_TH_1",     "Opt_04_TH_2",         "Text_04_In_TH",
                           "Cmd_04_单幅计算",  "Text_04_Out_TH",      "Cmd_04_新旧图号格式",
                           "TabStrip1",       "Opt_04_TH_1"}
            << false;
        // Batch mode: the file, its browse button, the output options, then the start.
        QTest::newRow("conversion, batch")
            << 3
            << QStringList{"Opt_04_TH_1",   "Opt_04_TH_2",    "Text_04_In_TH", "Cmd_04_单幅计算",
                           "Text_04_Out_TH", "Cmd_04_新旧图号格式", "Text_04_TH_File",
                           "Cmd_04_文件选择", "Opt_04_Out_1",   "Opt_04_Out_2",
                           "Cmd_04_批图号计算", "Text_04_Out_1", "TabStrip1", "Opt_04_TH_1"}
            << true;
        QTest::newRow("contained")
            << 4
            << QStringList{"Text_05_In_TH", "Cmb_05_BL", "Option_05_1", "Option_05_2",
                           "Cmd_05_新旧图号格式", "Cmd_05_计算", "Cmd_05_在图上显示",
                           "Text_05_View01", "TabStrip1", "Text_05_In_TH"}
            << false;
        // Save and export wait for a result; the map takes no focus.
        QTest::newRow("survey area")
            << 8
            << QStringList{"Option_09_1", "Text_09_File", "Cmd_09_浏览", "Option_09_2",
                           "Text_09_ld_L", "Text_09_ld_B", "Text_09_ru_L", "Text_09_ru_B",
                           "Cmb_09_BL", "Cmb_09_Mode", "Option_09_3", "Option_09_4",
                           "Cmd_09_计算", "Cmd_09_导出", "Cmd_09_放大", "Text_09_View01", "TabStrip1",
                           "Option_09_1"}
            << false;
    }
    // Focuses the page's first control and presses Tab once per remaining name, recording the
    // owning control each time. One Shift+Tab at the end must go back one step.
    void tabVisitsEachPageInReadingOrderThenItsButtons() {
        QFETCH(int, tab);
        QFETCH(QStringList, order);
        QFETCH(bool, batch);
        App app;
        app.start();
        app.window->tabStrip()->setCurrentIndex(tab);
        // Batch mode is set through its option button, so the batch panel is shown before focus is
        // walked.
        if (batch)
            app.pages.conversion->Opt_04_TH_2->click();
        // Focus moves by keyboard only in the active window, so the test waits for activation
        // before pressing any key.
        app.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
        auto owner = [](QWidget *w) {
            // The named control a focused inner box belongs to.
            while (w && w->objectName().isEmpty())
                w = w->parentWidget();
            // TextInput and Combo wrap an inner editing widget; this loop climbs out of them, so
            // the name recorded is the control's own, such as Text_01_L, and not its edit box's.
            while (w && w->parentWidget() &&
                   (qobject_cast<TextInput *>(w->parentWidget()) ||
                    qobject_cast<Combo *>(w->parentWidget())))
                w = w->parentWidget();
            return w ? w->objectName() : QString();
        };
        // Searching the page's frame, frame(tab + 1), rather than the whole window keeps the name
        // lookup to that page.
        QWidget *first = app.window->frame(tab + 1)->findChild<QWidget *>(order.front());
        QVERIFY(first);
        first->setFocus();
        // seen starts with the first control and grows by one per Tab, so after order.size() - 1
        // presses it has one entry per name.
        QStringList seen{owner(QApplication::focusWidget())};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << owner(QApplication::focusWidget());
        }
        QCOMPARE(seen, order);
        // Shift+Tab walks back.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        // One Shift+Tab from the repeated first field must land on the name before it in the list,
        // the tab strip.
        QCOMPARE(owner(QApplication::focusWidget()), order.at(order.size() - 2));
    }

    void keyboardAloneFromTheStart() {
        // The first keys after a start reach the page's first field; Tab into a filled field
        // selects it, so typing replaces the value; Enter in a field presses the page's
        // command; Ctrl+Tab and Ctrl+Shift+Tab turn the pages, round the strip.
        App app;
        app.start();
        app.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
        PointPage *p = app.pages.point;
        // No setFocus call comes first: the typing goes wherever start-up left the focus, which
        // must be the longitude field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("116 12 37.251"));
        QCOMPARE(p->Text_01_L->text(), QStringLiteral("116 12 37.251"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The latitude is typed after a Tab; the Backtab then returns to the longitude field with
        // its whole text selected.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("24 54 41.924"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("116 12 37.251"));
        QCOMPARE(p->Text_01_L->text(), QStringLiteral("116 12 37.251")); // replaced, not run into
        // Return in a field runs 计算; G50H149071 is the worked example's 1:5,000 sheet.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(p->Text_01_View01->toPlainText().contains(QStringLiteral("G50H149071")));

        QTabBar *tabs = app.window->tabStrip();
        // Ctrl+Tab from page 0 opens page 1 and focuses the edit box inside Text_02_ld_L, hence
        // the parentWidget() comparison.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(QApplication::focusWidget()->parentWidget(), app.pages.region->Text_02_ld_L);
        // Two Ctrl+Shift+Tab presses from page 1 pass page 0 and wrap round to the last tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabs->currentIndex(), tabs->count() - 1);

        // Enter in the conversion page's fields: the single number, then the batch's file.
        tabs->setCurrentIndex(3);
        ConversionPage *c = app.pages.conversion;
        // Opening page 3 puts the focus on its first option button.
        QCOMPARE(QApplication::focusWidget(), c->Opt_04_TH_1);
        c->Text_04_In_TH->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("K49"));
        // Key_Enter, the keypad key, runs the single conversion just as Return does.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(c->Text_04_Out_TH->text(), QStringLiteral("K-49"));
        QCOMPARE(c->Text_04_In_TH->text(), QStringLiteral("K49")); // no line break typed
        writeAll(app.path("list.txt"), gbk("K49\r\n"));
        c->Opt_04_TH_2->click();
        c->Text_04_TH_File->setText(app.path("list.txt"));
        c->Text_04_TH_File->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The batch writes listNew.txt beside list.txt. Without Opt_04_Out_2 clicked, each line
        // holds only the converted number.
        QCOMPARE(readAll(app.path("listNew.txt")), QByteArray("K-49\r\n"));
    }

    void typedTabMovesOnPastedTabSeparatesAndEnterPresses() {
        App app;
        app.start();
        PointPage *p = app.pages.point;
        app.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.window.get()));
        p->Text_01_L->setFocus();
        // Each character is sent as its own key; the TABs become Tab presses, which move focus
        // from L to B and on, so no TAB reaches either field's text.
        for (QChar c : QStringLiteral("116 12 37.251\t24 54 41.924\t")) {
            if (c == QLatin1Char('\t'))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            else
                QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        }
        QCOMPARE(p->Text_01_L->text(), QStringLiteral("116 12 37.251"));
        QCOMPARE(p->Text_01_B->text(), QStringLiteral("24 54 41.924"));
        // Enter on the focused Compute button presses it.
        p->Cmd_01_计算->setFocus();
        QTest::keyClick(p->Cmd_01_计算, Qt::Key_Return);
        QVERIFY(p->Text_01_View01->toPlainText().contains(QStringLiteral("G50H149071")));
        // A TAB that comes by paste stays in the text and separates the angle's parts.
        p->Text_01_View01->clear();
        p->Text_01_L->setText(QString());
        // insertPlainText goes round key handling, as a paste does, so the TABs stay in the field.
        p->Text_01_L->editBox()->insertPlainText(QStringLiteral("116\t12\t37.251"));
        QCOMPARE(p->Text_01_L->text(), QStringLiteral("116\t12\t37.251"));
        p->Cmd_01_计算->click();
        // 37.2510 shows the TAB-separated parts were read as degrees, minutes and seconds.
        QVERIFY(p->Text_01_View01->toPlainText().startsWith(QStringLiteral("经度：116 12 37.2510")));
    }

    // Alt with a letter is a command key: where no enabled button takes it (保存 greyed out
    // before the first 计算), it must not type its letter into the field with the focus, which
    // then failed the next 计算 ("23 20 00s").
    void altKeysTypeNothingIntoFields() {
        App app;
        app.start();
        PointPage *p = app.pages.point;
        p->Text_01_B->setText(QStringLiteral("23 20 00"));
        // Save must still be disabled, so Alt+S finds no enabled button to take it.
        QVERIFY(!p->Cmd_01_保存->isEnabled());
        QPlainTextEdit *field = p->Text_01_B->editBox();
        field->setFocus();
        field->moveCursor(QTextCursor::End);
        for (Qt::Key key : {Qt::Key_S, Qt::Key_X, Qt::Key_Q, Qt::Key_Z})
            QTest::keyClick(field, key, Qt::AltModifier);
        QCOMPARE(p->Text_01_B->text(), QStringLiteral("23 20 00"));
        // Plain letters and digits still type.
        QTest::keyClick(field, Qt::Key_5);
        QCOMPARE(p->Text_01_B->text(), QStringLiteral("23 20 005"));
    }

    // ---- point page ----
    void pointWorkedExample() {
        App app;
        app.start();
        PointPage *p = app.pages.point;
        p->Text_01_L->setText(QStringLiteral("116 12 37.251"));
        p->Text_01_B->setText(QStringLiteral("24 54 41.924"));
        p->Cmd_01_计算->click();
        // The view gives both angles with four-decimal seconds, then each scale from 1:1,000,000
        // down, with the new number and the old one side by side.
        const QString view = p->Text_01_View01->toPlainText();
        QVERIFY(view.startsWith(
            QStringLiteral("经度：116 12 37.2510\n纬度： 24 54 41.9240\n"
                           "包含在以下图号内：\n\n1：1000000\nG50A001001  G-50\n\n")));
        QVERIFY(view.endsWith(QStringLiteral("1：5000\nG50H149071  G-50-113-(20)-a\n\n")));
        QVERIFY(p->Cmd_01_保存->isEnabled());
        QCOMPARE(app.window->state().Changes(kPointPage), int16_t(1));

        // New numbers only, no extra lines: the heading and eight numbers.
        p->Opt_01_Out_2->click();
        QTest::mouseClick(p->Check__01_Out1, Qt::LeftButton, {}, QPoint(5, 10));
        QTest::mouseClick(p->Check__01_Out2, Qt::LeftButton, {}, QPoint(5, 10));
        p->Cmd_01_计算->click();
        // Eleven non-empty lines: the three heading lines and the eight numbers.
        QCOMPARE(
            p->Text_01_View01->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(),
            11);

        // Saved with one more line end; emptying the view disables Save.
        app.dialogs.saveNames.push_back(app.path("point.txt"));
        p->Cmd_01_保存->click();
        // The saved text uses CRLF line ends and ends with one more than the view shows.
        QVERIFY(readAll(app.path("point.txt")).endsWith("G50H149071\r\n\r\n"));
        // Emptying the view from code is enough to disable Save and set the page's change count
        // back to 0.
        p->Text_01_View01->setPlainText(QString());
        QVERIFY(!p->Cmd_01_保存->isEnabled());
        QCOMPARE(app.window->state().Changes(kPointPage), int16_t(0));
    }

    void pointEmptyAndBadCoordinates() {
        App app;
        app.start();
        PointPage *p = app.pages.point;
        p->Cmd_01_计算->click();
        // An empty longitude is filled with 0 before computing. 0, 0 falls in zone 31, whose west
        // edge is 6 × 31 − 186 = 0°, and row A, 0° to 4°.
        QCOMPARE(p->Text_01_L->text(), QStringLiteral("0"));
        QVERIFY(p->Text_01_View01->toPlainText().contains(QStringLiteral("A31A001001")));
        const QString before = p->Text_01_View01->toPlainText();
        p->Text_01_L->setText(QStringLiteral("116 12"));
        p->Text_01_B->setText(QStringLiteral("abc"));
        p->Cmd_01_计算->click();
        QCOMPARE(app.dialogs.messages.size(), size_t(2)); // both read before either is judged
        // Neither input is accepted, so the earlier result stays in the view.
        QCOMPARE(p->Text_01_View01->toPlainText(), before);
    }

    void pointOutsideTheGridIsRefused_data() {
        // refusal holds the expected message; an empty one means the point must be located.
        QTest::addColumn<QString>("lon");
        QTest::addColumn<QString>("lat");
        QTest::addColumn<QString>("refusal"); // empty: located
        // Negative angles get one message, angles outside the grid another.
        QTest::newRow("west of Greenwich") << "-116 12 37.251" << "24 54 41.924"
                                           << "经纬度为负，请重新输入！";
        QTest::newRow("south of the equator") << "116" << "-0 0 1" << "经纬度为负，请重新输入！";
        // Row V spans 84° to 88°, so 89° and row Y's 99° are refused, and so is 88° itself, which
        // the edge rule would place in the row beyond.
        QTest::newRow("north of row V") << "116" << "89" << "经纬度错误，请重新输入！";
        QTest::newRow("row Y") << "116" << "99" << "经纬度错误，请重新输入！";
        QTest::newRow("on 88 degrees") << "116" << "88" << "经纬度错误，请重新输入！";
        // The 180° meridian is refused likewise, since the columns end there.
        QTest::newRow("180 degrees east") << "180" << "40" << "经纬度错误，请重新输入！";
        // A number too large for any angle must be refused, not wrapped into range.
        QTest::newRow("beyond any number") << "99999999999999999999" << "40"
                                           << "经纬度错误，请重新输入！";
        // The last whole second inside row V and the easternmost column must still give a sheet at
        // every scale.
        QTest::newRow("last of row V") << "179 59 59" << "87 59 59" << "";
        QTest::newRow("the origin") << "0" << "0" << "";
    }
    void pointOutsideTheGridIsRefused() {
        QFETCH(QString, lon);
        QFETCH(QString, lat);
        QFETCH(QString, refusal);
        App app;
        app.start();
        PointPage *p = app.pages.point;
        p->Text_01_View01->setPlainText(QStringLiteral("before"));
        p->Text_01_L->setText(lon);
        p->Text_01_B->setText(lat);
        p->Cmd_01_计算->click();
        // A located point: no message, and the view replaced by the full list down to 1:5,000.
        if (refusal.isEmpty()) {
            QVERIFY(app.dialogs.messages.empty());
            // Every scale has its sheet: no "-1" standing for a number.
            const QRegularExpression rejected(QStringLiteral("(^|\\s)-1(\\s|$)"));
            QVERIFY(p->Text_01_View01->toPlainText().contains(QStringLiteral("1：5000")));
            QVERIFY(!p->Text_01_View01->toPlainText().contains(rejected));
            return;
        }
        // A refusal: exactly one critical message, and the view left as it was.
        QCOMPARE(app.dialogs.messages.size(), size_t(1));
        QCOMPARE(msgText(app.dialogs, 0), refusal);
        QCOMPARE(app.dialogs.messages[0].icon, MessageIcon::Critical);
        QCOMPARE(p->Text_01_View01->toPlainText(), QStringLiteral("before"));
    }

    // ---- conversion page ----
    void conversionSingleSheet() {
        App app;
        app.start();
        ConversionPage *c = app.pages.conversion;
        // With the field empty the page asks for a number, in a plain message with no icon.
        c->Cmd_04_单幅计算->click();
        QCOMPARE(msgText(app.dialogs, 0), QStringLiteral("请输入图号！"));
        QCOMPARE(app.dialogs.messages[0].icon, MessageIcon::None);
        // Surrounding spaces and lower case are accepted: the 1:50,000 old number k-49-144-d
        // converts to K49E024024.
        c->Text_04_In_TH->setText(QStringLiteral(" k-49-144-d "));
        c->Cmd_04_单幅计算->click();
        QCOMPARE(c->Text_04_Out_TH->text(), QStringLiteral("K49E024024"));
        // A successful single conversion sets AskTH.
        QVERIFY(app.window->state().AskTH);
        // K49B003001 names row 3 of a 1:1,000,000 sheet's 1:500,000 sheets, which come 2 by 2, so
        // it is refused with the row-and-column error and the last result stays.
        c->Text_04_In_TH->setText(QStringLiteral("K49B003001"));
        c->Cmd_04_单幅计算->click();
        QCOMPARE(c->Text_04_Out_TH->text(), QStringLiteral("K49E024024")); // kept
        QCOMPARE(QString::fromStdString(app.dialogs.messages.back().title),
                 QStringLiteral("行列号错误"));
        // The format button shows the help table as an information message, whose text must match
        // to the character, ideographic spaces and trailing blanks included.
        c->Cmd_04_新旧图号格式->click();
        QCOMPARE(msgText(app.dialogs, app.dialogs.messages.size() - 1),
                 QStringLiteral("新、旧图号标准格式：\r\n\r\n "
                                "比例尺\u3000\u3000\u3000新图号\u3000\u3000\u3000旧图号\r\n"
                                "1：100万 \u3000K49 \u3000\u3000\u3000\u3000K-49\r\n"
                                "1：50万\u3000\u3000K49B002002\u3000K-49-D\r\n"
                                "1：25万\u3000\u3000K49C004004\u3000K-49-[16]\r\n"
                                "1：10万\u3000\u3000K49D012012\u3000K-49-144\r\n"
                                "1：5万 \u3000\u3000K49E024024\u3000K-49-144-D\r\n"
                                "1：2.5万 \u3000K49F048048\u3000K-49-144-D-4\r\n"
                                "1：1万 \u3000\u3000K49G096096\u3000K-49-144-(64)\r\n"
                                "1：5千 \u3000\u3000K49H192192\u3000K-49-144-(64)-d    \r\n"));
        QCOMPARE(app.dialogs.messages.back().icon, MessageIcon::Information);
    }

    void conversionBatchAndModes() {
        App app;
        app.start();
        ConversionPage *c = app.pages.conversion;
        // In single-sheet mode the batch panel starts hidden.
        QVERIFY(c->Frame_04_3->isHidden());
        c->Opt_04_TH_2->click();
        QVERIFY(!c->Frame_04_3->isHidden());
        // No file named: the message, then the browse dialog.
        app.dialogs.openNames.push_back(app.path("list.txt"));
        c->Cmd_04_批图号计算->click();
        QCOMPARE(msgText(app.dialogs, 0), QStringLiteral("请选择图号文件名！"));
        QCOMPARE(c->Text_04_TH_File->text(), app.path("list.txt"));
        QVERIFY(c->Text_04_Out_1->toPlainText().contains(app.path("list.txt")));
        // The list holds an old number with a second TAB column, a blank line, a new number and
        // the unreadable X.
        writeAll(app.path("list.txt"), gbk("K-49-144-D\t第二列\r\n\r\nK49\r\nX\r\n"));
        // Opt_04_Out_2 writes each input and its conversion side by side, separated by a TAB.
        c->Opt_04_Out_2->click();
        // No single conversion came first: the refused line still has its box, naming the
        // line and its text, and the count tells the converted from the refused.
        QVERIFY(!app.window->state().AskTH);
        const size_t before = app.dialogs.messages.size();
        c->Cmd_04_批图号计算->click();
        QCOMPARE(readAll(app.path("listNew.txt")),
                 QByteArray("K-49-144-D\tK49E024024\r\nK49A001001\tK-49\r\nX\t-1\r\n"));
        // Two messages: the box for X and the closing summary.
        QCOMPARE(app.dialogs.messages.size(), before + 2);
        QVERIFY(msgText(app.dialogs, before).startsWith(QStringLiteral("第 4 行“X”：")));
        QVERIFY(c->Text_04_Out_1->toPlainText().endsWith(
            QStringLiteral("共转换： 2 个图号，未能转换： 1 个图号！")));
        QVERIFY(msgText(app.dialogs, app.dialogs.messages.size() - 1)
                    .startsWith(QStringLiteral("新旧图号换算结束，共转换： 2 个图号，未能转换： 1 个图号！")));
        // Batch mode is restored, with its panel shown, at the next start.
        app.restart();
        // After the restart, the batch option, its panel and the file name come back from the
        // settings file.
        QVERIFY(app.pages.conversion->Opt_04_TH_2->value());
        QVERIFY(!app.pages.conversion->Frame_04_3->isHidden());
        QCOMPARE(app.pages.conversion->Text_04_TH_File->text(), app.path("list.txt"));
    }

    void batchRejectionsCanAllBeIgnored() {
        // Thirty unreadable lines among good ones: a box for each, unless 全部忽略 is pressed,
        // after which the batch runs on without boxes and writes the same file.
        App app;
        app.start();
        ConversionPage *c = app.pages.conversion;
        std::string lines;
        for (int i = 0; i < 30; ++i)
            lines += "K-49-144-D\r\nbad" + std::to_string(i) + "\r\n";
        writeAll(app.path("messy.txt"), gbk(lines));
        c->Opt_04_TH_2->click();
        c->Text_04_TH_File->setText(app.path("messy.txt"));
        // Slot 0 keeps the run without ignoring and slot 1 the run with 全部忽略 at the third box, for
        // comparison afterwards.
        QByteArray files[2];
        QString views[2], closings[2];
        for (int ignoreAt : {0, 3}) {
            app.dialogs.messages.clear();
            app.dialogs.ofMany = 0;
            // ignoreAllAt names the rejection box answered with 全部忽略; 0 answers none, so all
            // thirty boxes come up.
            app.dialogs.ignoreAllAt = ignoreAt;
            c->Cmd_04_批图号计算->click();
            // Thirty bad lines give thirty boxes without ignoring and three with ignoring from the
            // third; the closing summary adds one message either way.
            const size_t boxes = ignoreAt ? size_t(ignoreAt) : size_t(30);
            QCOMPARE(app.dialogs.messages.size(), boxes + 1);
            // ofMany counts the rejection boxes shown, and must equal boxes.
            QCOMPARE(app.dialogs.ofMany, int(boxes));
            const int run = ignoreAt ? 1 : 0;
            files[run] = readAll(app.path("messyNew.txt"));
            views[run] = c->Text_04_Out_1->toPlainText();
            closings[run] = msgText(app.dialogs, boxes);
        }
        // Ignoring changes only the boxes: the file, the view and the summary are identical in
        // both runs.
        QCOMPARE(files[1], files[0]);
        // Each of the thirty bad lines is still written, paired with -1.
        QCOMPARE(files[0].count("-1\r\n"), 30);
        QCOMPARE(views[1], views[0]);
        QCOMPARE(closings[1], closings[0]);
        QVERIFY(closings[0].startsWith(
            QStringLiteral("新旧图号换算结束，共转换： 30 个图号，未能转换： 30 个图号！")));
    }

    void longBatchShowsInTheLineViewWithTheSameText() {
        App app;
        app.start();
        ConversionPage *c = app.pages.conversion;
        writeAll(app.path("list.txt"), gbk("K-49-144-D\r\nK49\r\nX\r\n"));
        c->Opt_04_TH_2->click();
        c->Opt_04_Out_2->click(); // pairs, with TABs
        c->Text_04_TH_File->setText(app.path("list.txt"));
        c->Cmd_04_批图号计算->click();
        QVERIFY(!c->Text_04_Out_1->isHidden());
        QVERIFY(c->Text_04_Lines->isHidden());
        const QString editable = c->Text_04_Out_1->toPlainText();
        const qreal tabStop = c->Text_04_Out_1->tabStopDistance();

        c->editableBatchLines = 2; // as a batch of more lines than the editable view takes
        c->Cmd_04_批图号计算->click();
        QVERIFY(c->Text_04_Out_1->isHidden());
        QVERIFY(!c->Text_04_Lines->isHidden());
        // The LineView holds one line per line of the editable text, the last having no line end.
        QCOMPARE(c->Text_04_Lines->lineCount(), editable.count(QLatin1Char('\n')) + 1);
        c->Text_04_Lines->selectAll();
        QCOMPARE(c->Text_04_Lines->selectedText(), editable);
        // The tab stop carries over, so the TAB-separated pairs line up the same way.
        QCOMPARE(c->Text_04_Lines->tabStopDistance(), tabStop);
        c->Text_04_Lines->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), editable);
        // A browse puts the chosen path into the editable view again.
        app.dialogs.openNames.push_back(app.path("list.txt"));
        c->Cmd_04_文件选择->click();
        // A browse switches back from the LineView to the editable view.
        QVERIFY(!c->Text_04_Out_1->isHidden());
        QVERIFY(c->Text_04_Lines->isHidden());
        QCOMPARE(c->Text_04_Out_1->toPlainText(), app.path("list.txt"));
    }

    // ---- region page ----
    void regionList() {
        App app;
        app.start();
        RegionPage *r = app.pages.region;
        QCOMPARE(r->Cmb_02_BL->listIndex(), 7); // first start: the list ends on 1：1,000,000
        r->Cmb_02_BL->setListIndex(7);
        // Empty fields are taken as 0, giving the single 1:1,000,000 sheet at the origin.
        r->Cmd_02_计算->click();
        QCOMPARE(r->Text_02_ld_L->text(), QStringLiteral("0"));
        QVERIFY(r->Text_02_View01->toPlainText().contains(
            QStringLiteral("\n\nA31A001001\n\n共： 1 幅。")));

        r->Text_02_ld_L->setText(QStringLiteral("116"));
        r->Text_02_ld_B->setText(QStringLiteral("39"));
        r->Text_02_ru_L->setText(QStringLiteral("117"));
        r->Text_02_ru_B->setText(QStringLiteral("40"));
        // List position 3 is 1:50,000, with sheets of 900″ by 600″, so one degree square holds 4
        // columns by 6 rows, 24 sheets.
        r->Cmb_02_BL->setListIndex(3);
        r->Cmd_02_计算->click();
        QStringList lines = r->Text_02_View01->toPlainText().split(QLatin1Char('\n'));
        // Four heading lines, 24 numbers, a blank line and the count line.
        QCOMPARE(lines.size(), 4 + 24 + 2);
        // The first listed is the south-west sheet: row 6 below J's north edge at 40°, and column
        // (116 − 114)° × 3600 / 900 + 1 = 9.
        QCOMPARE(lines[4], QStringLiteral("J50E006009"));
        QCOMPARE(lines.last(), QStringLiteral("共： 24 幅。"));
        QVERIFY(r->Cmd_02_保存->isEnabled());

        // An upper-right corner west of the lower-left one.
        const QString before = r->Text_02_View01->toPlainText();
        // An upper-right longitude smaller than the lower-left one is refused, and the previous
        // list stays.
        r->Text_02_ru_L->setText(QStringLiteral("115"));
        r->Cmd_02_计算->click();
        QCOMPARE(msgText(app.dialogs, 0), QStringLiteral("右边经度不能小于左边经度，请重新输入！"));
        QCOMPARE(r->Text_02_View01->toPlainText(), before);
        // Neither option selected: old numbers.
        r->Text_02_ru_L->setText(QStringLiteral("116.1"));
        r->Text_02_ru_B->setText(QStringLiteral("39.05"));
        // With both options off the list is in old numbers, and J-50-29-C appears as a line of its
        // own.
        r->Option_02_1->setValue(false);
        r->Cmd_02_计算->click();
        QVERIFY(r->Text_02_View01->toPlainText().contains(QStringLiteral("\nJ-50-29-C\n")));
    }

    void longListsShowTheSameTextInTheLineView() {
        // The same lists through the editable view and through the LineView (its limit lowered
        // so that small lists take that path): identical text, selection, copy and saved bytes.
        App app;
        app.start();
        RegionPage *r = app.pages.region;
        ContainedPage *c = app.pages.contained;
        r->Text_02_ld_L->setText(QStringLiteral("116"));
        r->Text_02_ld_B->setText(QStringLiteral("39"));
        r->Text_02_ru_L->setText(QStringLiteral("116.3"));
        r->Text_02_ru_B->setText(QStringLiteral("39.2"));
        r->Cmb_02_BL->setListIndex(2); // 1:25,000
        c->Text_05_In_TH->setText(QStringLiteral("J-50-29"));
        c->Cmb_05_BL->setListIndex(1); // 1:10,000
        // Each case names one page's compute button, editable view, LineView, list parts and save
        // button, so both pages go through the same steps.
        struct Case {
            QPushButton *compute;
            QTextEdit *view;
            LineView *lines;
            ListPageParts *parts;
            QPushButton *save;
        } cases[] = {
            {r->Cmd_02_计算, r->Text_02_View01, r->Text_02_Lines, &r->listParts, r->Cmd_02_保存},
            {c->Cmd_05_计算, c->Text_05_View01, c->Text_05_Lines, &c->listParts, c->Cmd_05_保存}};
        int saved = 0;
        for (bool oldNumbers : {false, true}) {
            r->Option_02_2->setValue(oldNumbers);
            r->Option_02_1->setValue(!oldNumbers);
            c->Option_05_2->setValue(oldNumbers);
            c->Option_05_1->setValue(!oldNumbers);
            for (const Case &k : cases) {
                // kEditableViewLines is the normal limit, and these lists are short enough for the
                // editable view.
                k.parts->editableLines = kEditableViewLines;
                k.compute->click();
                QVERIFY(k.lines->isHidden());
                const QString text = k.view->toPlainText();
                QVERIFY(text.count(QLatin1Char('\n')) > 20);
                const QString a = app.path(qPrintable(QStringLiteral("a%1.txt").arg(saved)));
                app.dialogs.saveNames.push_back(a);
                k.save->click();

                // A limit of 20, below these lists' length, sends the same result to the LineView
                // instead.
                k.parts->editableLines = 20;
                k.compute->click();
                QVERIFY(!k.lines->isHidden());
                QVERIFY(k.view->isHidden());
                QVERIFY(k.save->isEnabled());
                QCOMPARE(k.lines->lineCount(), text.count(QLatin1Char('\n')) + 1);
                k.lines->selectAll();
                QCOMPARE(k.lines->selectedText(), text);
                // A range: from the 3rd character of line 2 to the 4th of line 5.
                k.lines->select({1, 2}, {4, 3});
                const QStringList l = text.split(QLatin1Char('\n'));
                QCOMPARE(k.lines->selectedText(), l[1].mid(2) + QLatin1Char('\n') + l[2] +
                                                      QLatin1Char('\n') + l[3] + QLatin1Char('\n') +
                                                      l[4].left(3));
                k.lines->copy();
                QCOMPARE(QGuiApplication::clipboard()->text(), k.lines->selectedText());
                const QString b = app.path(qPrintable(QStringLiteral("b%1.txt").arg(saved)));
                app.dialogs.saveNames.push_back(b);
                k.save->click();
                // A save after a partial selection writes the same bytes as one from the editable
                // view, so saving takes the whole result, not the selection.
                QCOMPARE(readAll(b), readAll(a));
                QVERIFY(!readAll(a).isEmpty());
                ++saved;
                // Back to a short list: the editable view returns.
                k.parts->editableLines = kEditableViewLines;
                k.compute->click();
                QVERIFY(k.lines->isHidden());
                QCOMPARE(k.view->toPlainText(), text);
            }
        }
    }

    void regionQuestionsAndFileMode() {
        App app;
        app.start();
        RegionPage *r = app.pages.region;
        r->Text_02_ld_L->setText(QStringLiteral("116"));
        r->Text_02_ld_B->setText(QStringLiteral("39"));
        r->Text_02_ru_L->setText(QStringLiteral("117"));
        r->Text_02_ru_B->setText(QStringLiteral("40"));
        r->Cmb_02_BL->setListIndex(0); // 1:5,000: sheets of 1′52.5″ x 1′15″
        r->Text_02_ru_L->setText(QStringLiteral("118"));
        r->Text_02_ru_B->setText(QStringLiteral("40"));
        // Estimate (48 + 1) rows x (64 + 1) columns = 3185 > 3000: the first question; No stops.
        app.dialogs.answers.push_back(Answer::No);
        r->Cmd_02_计算->click();
        QCOMPARE(msgText(app.dialogs, 0),
                 QStringLiteral("大约包含有： 3185 个图号，计算时间要很久，继续进行吗？"));
        QVERIFY(r->Text_02_View01->toPlainText().isEmpty());

        // 4° x 2°: 96 x 128 = 12288 sheets, first J50H048065 (row 192 - 144, column 64 + 1).
        r->Text_02_ru_L->setText(QStringLiteral("120"));
        r->Text_02_ru_B->setText(QStringLiteral("41"));
        app.dialogs.answers.push_back(Answer::Yes); // go on
        app.dialogs.answers.push_back(Answer::Yes); // straight to a file
        app.dialogs.saveNames.push_back(app.path("region.txt"));
        // Yes to go on, Yes to write straight to a file, then the save dialog's name: the list
        // goes to region.txt and the view stays empty.
        r->Cmd_02_计算->click();
        const QByteArray file = readAll(app.path("region.txt"));
        QVERIFY(file.startsWith(
            gbk("经度：116 00 00.0000 与 120 00 00.0000\r\n纬度： 39 00 00.0000 与 "
                "41 00 00.0000\r\n之间包含比例尺为 1：5000 的图号有：\r\nJ50H048065\r\n")));
        QVERIFY(file.endsWith(gbk("\r\n\r\n共： 12288 幅。\r\n")));
        QVERIFY(r->Text_02_View01->toPlainText().isEmpty());
        QVERIFY(!r->Cmd_02_保存->isEnabled());
        QVERIFY(msgText(app.dialogs, app.dialogs.messages.size() - 1)
                    .startsWith(QStringLiteral("计算结束，共算出 12288个图号！")));
        // After the run the progress bar is hidden again, with its text off, and the view's label
        // is shown.
        QVERIFY(r->ProgressBar_02_1->isHidden());
        QVERIFY(!r->ProgressBar_02_1->showText()); // no "100 %" on the bar
        QVERIFY(!r->Label_02_View->isHidden());
    }

    // ---- contained page ----
    void containedList() {
        App app;
        app.start();
        ContainedPage *c = app.pages.contained;
        c->Cmd_05_计算->click();
        QCOMPARE(msgText(app.dialogs, 0), QStringLiteral("请输入图号！"));
        // A TAB inside the old number is taken as a separator, so "J-\t50" reads as J-50.
        c->Text_05_In_TH->setText(QStringLiteral("J-\t50"));
        // List position 6 is 1:500,000: a 1:1,000,000 sheet holds 2 by 2, listed from the southern
        // row up.
        c->Cmb_05_BL->setListIndex(6);
        c->Cmd_05_计算->click();
        QCOMPARE(c->Text_05_View01->toPlainText(),
                 QStringLiteral(
                     "图号：J-50\n包含比例尺为 1：500000 的图号有：\n\nJ50B002001\nJ50B002002\n"
                     "J50B001001\nJ50B001002\n\n共： 4 幅。"));
        // Lower case is accepted; the heading shows j50 as the first 1:1,000,000 number,
        // J50A001001.
        c->Text_05_In_TH->setText(QStringLiteral("j50"));
        c->Cmd_05_计算->click();
        QVERIFY(c->Text_05_View01->toPlainText().startsWith(QStringLiteral("图号：J50A001001\n")));
        // A 1:1,000,000 sheet at 1:5,000: both questions.
        c->Cmb_05_BL->setListIndex(0);
        app.dialogs.answers.push_back(Answer::Yes);
        // Yes to the estimate, then Cancel to the save-to-file question: exactly two messages.
        app.dialogs.answers.push_back(Answer::Cancel);
        const size_t before = app.dialogs.messages.size();
        c->Cmd_05_计算->click();
        QCOMPARE(app.dialogs.messages.size(), before + 2);
        QCOMPARE(msgText(app.dialogs, before),
                 QStringLiteral("大约包含有： 36864 个图号，计算时间要很久，继续进行吗？"));
        QCOMPARE(msgText(app.dialogs, before + 1),
                 QStringLiteral(
                     "输出数据量较大，在计算结果内显示不完整，超出部分会丢失，是否保存到文件？"));
    }

    // ---- sheet-parameters page ----
    void parametersEllipsoidList() {
        App app;
        app.start();
        ParametersPage *p = app.pages.parameters;
        // Entry 18 fills nothing and leaves the semi-major axis box open for typing. Entry 12
        // fills 6378140 and the table's text form of 1/298.256, and locks the boxes.
        p->Combo_03_1->setListIndex(18);
        QVERIFY(p->Text1_3_ChangZhou->text().isEmpty());
        QVERIFY(!p->Text1_3_ChangZhou->locked());
        p->Combo_03_1->setListIndex(12);
        QCOMPARE(p->Text1_3_ChangZhou->text(), QStringLiteral("6378140"));
        QCOMPARE(p->Text1_3_BianLv->text(),
                 QString::fromStdString(EllipsoidTable::flatteningText(1 / 298.256)));
        QVERIFY(p->Text1_3_BianLv->locked());
        // Default selects entry 1, with 6378245 and the flattening text shown below.
        p->Cmd_03_Default->click();
        QCOMPARE(p->Combo_03_1->text(), QStringLiteral("1954年北京坐标系"));
        QCOMPARE(p->Text1_3_BianLv->text(), QStringLiteral("3.35232986925913E-03"));
        // It is restored at the next start.
        app.restart();
        QCOMPARE(app.pages.parameters->Combo_03_1->listIndex(), 1);
        QCOMPARE(app.pages.parameters->Text1_3_ChangZhou->text(), QStringLiteral("6378245"));
    }

    void parametersShowWhatTheyComputeWith() {
        // The first start (no settings file) and the next (the default file loaded) show the
        // default file's entry, 1983 IUGG, with the table's figures in the boxes, and compute
        // with those: the report's corner equals one computed from the table's entry.
        auto cornerLine = [](double a, double f) {
            SheetGeometry g;
            if (!SheetParameters("J50A001001", "J50", "", a, f, g))
                return QString();
            const std::string report = parameterReport(g);
            const size_t at = report.find("左下角Ｘ：");
            return QString::fromStdString(report.substr(at, report.find('\r', at) - at));
        };
        const EllipsoidEntry &iugg83 = EllipsoidTable::at(15);
        // The flattening goes through its text form and back, as it does through the page's box,
        // so expected uses the same rounded value the page computes with.
        const QString expected = cornerLine(
            double(iugg83.a),
            *EllipsoidTable::readValue(EllipsoidTable::flatteningText(iugg83.flattening())));
        // The default file's own figures give another corner: the check tells them apart.
        QVERIFY(!expected.isEmpty());
        QVERIFY(expected != cornerLine(6378140, 3.35281317789691E-03));
        App app;
        for (int start = 0; start < 2; ++start) {
            if (start == 0)
                app.start();
            else
                app.restart();
            ParametersPage *p = app.pages.parameters;
            // Both starts must show entry 15 with its semi-major axis, 6378136, locked.
            QCOMPARE(p->Combo_03_1->listIndex(), 15);
            QCOMPARE(p->Text1_3_ChangZhou->text(), QStringLiteral("6378136"));
            QVERIFY(p->Text1_3_ChangZhou->locked());
            p->Text_03_In_TH->setText(QStringLiteral("J50"));
            p->Cmd_03_计算->click();
            const QString report = p->Text_03_View01->toPlainText();
            QVERIFY(report.contains(QStringLiteral("1983IUGG十八届大会推荐值")));
            QVERIFY2(report.contains(expected), qPrintable(report));
            QCOMPARE(app.window->state().Changes(kParametersPage), int16_t(1));
            p->Text_03_View01->setPlainText(QString()); // nothing of the page is stored
        }
        // The default file itself is left as it was written.
        QVERIFY(readAll(app.path("Gridvane.ini")).contains("\xb3\xa4\xb0\xeb\xbe\xb6=6378140"));
    }

    void parametersComputeDiagramAndNeighbours() {
        App app;
        app.start();
        ParametersPage *p = app.pages.parameters;
        p->Cmd_03_Default->click();
        // Show with no report yet leaves the diagram out, at x = 560.
        p->Cmd_03_View_show->click(); // nothing to show yet
        QCOMPARE(p->Frame_03_TH_View->x(), 560);
        p->Text_03_In_TH->setText(QStringLiteral("J50"));
        p->Cmd_03_计算->click();
        const QStringList report = p->Text_03_View01->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(report[2], QStringLiteral("图\u3000\u3000号：“J50”"));
        QCOMPARE(report[6], QStringLiteral("左下角Ｘ：3989778.549"));
        QCOMPARE(p->Text_03V[3]->text(), QStringLiteral("1： 1000000"));
        QCOMPARE(p->Text_03V[2]->text(), QStringLiteral("J50"));
        // A computation slides the diagram in to x = 16 and fills its labels.
        QCOMPARE(p->Frame_03_TH_View->x(), 16); // slid in
        QVERIFY(!app.window->state().AskTH);
        p->Cmd_03_View_hide->click();
        QCOMPARE(p->Frame_03_TH_View->x(), 560);
        // Slid out, nothing but the show button's strip is seen of the diagram.
        const QRect seen = p->Frame_03_TH_View->mask().boundingRect();
        QVERIFY(!seen.isEmpty());
        // The mask reaches only as far as the show button's right edge, and no label of the
        // diagram falls inside it.
        QCOMPARE(seen.width(), p->Cmd_03_View_show->geometry().right() + 1);
        for (QLabel *l : p->Text_03V)
            if (l)
                QVERIFY(!seen.intersects(l->geometry()));

        // Old numbering shown.
        p->Option_03_2->click();
        p->Cmd_03_计算->click();
        QCOMPARE(p->Text_03V[2]->text(), QStringLiteral("J-50"));

        // Neighbours and a move to the north one.
        p->Option_03_1->click();
        p->Text_03_In_TH->setText(QStringLiteral("J50E001001"));
        p->Cmd_03_XLTH->click();
        QVERIFY(!p->Picture_03_XLTH->isHidden());
        // The panel covers the buttons under it whole and none of the report beside it.
        const QRect panel = p->Picture_03_XLTH->geometry();
        for (QWidget *b :
             {static_cast<QWidget *>(p->Cmd_03_计算), static_cast<QWidget *>(p->Cmd_03_保存),
              static_cast<QWidget *>(p->Cmd_03_XLTH)})
            QVERIFY(panel.contains(b->geometry()));
        QVERIFY(!panel.intersects(p->Text_03_View01->geometry()));
        // The neighbour boxes are laid out like a numeric keypad around 5, the sheet itself. 8 is
        // north: K50E024001, the bottom row of K50 at column 1. 1 is south-west: J49E002024, J49's
        // last column one row down.
        QCOMPARE(p->Text_03_SLTH[8]->toPlainText(), QStringLiteral("\nK50E024001"));
        QCOMPARE(p->Text_03_SLTH[5]->toPlainText(), QStringLiteral("\nJ50E001001"));
        QCOMPARE(p->Text_03_SLTH[1]->toPlainText(), QStringLiteral("\nJ49E002024"));
        // moveToNeighbour(8) hides the panel, puts the north number in the field and recomputes;
        // box 2, south, then holds the former sheet.
        p->moveToNeighbour(8);
        QVERIFY(p->Picture_03_XLTH->isHidden());
        QCOMPARE(p->Text_03_In_TH->text(), QStringLiteral("K50E024001"));
        QVERIFY(p->Text_03_View01->toPlainText().contains(QStringLiteral("“K50E024001”")));
        QCOMPARE(p->Text_03_SLTH[2]->toPlainText(), QStringLiteral("\nJ50E001001"));

        // Emptying the report disables Save, hides the show button, clears the flag.
        p->Text_03_View01->setPlainText(QString());
        // Emptying the report disables Save, hides the show button and sets the page's change
        // count back to 0.
        QVERIFY(!p->Cmd_03_保存->isEnabled());
        QVERIFY(p->Cmd_03_View_show->isHidden());
        QCOMPARE(app.window->state().Changes(kParametersPage), int16_t(0));
    }

    void parametersRejectedNumber() {
        App app;
        app.start();
        ParametersPage *p = app.pages.parameters;
        // With nothing typed the page asks for a number and leaves the report empty.
        p->Cmd_03_计算->click();
        QCOMPARE(msgText(app.dialogs, 0), QStringLiteral("请输入图号！"));
        QVERIFY(p->Text_03_View01->toPlainText().isEmpty());
        QVERIFY(app.window->state().AskTH); // set before the call, left on after a rejection
    }

    // ---- settings of the pages ----
    void pageSettingsRoundTrip() {
        App app;
        app.start();
        // Spaces around both values and Opt_01_Out_3 chosen, all before the restart.
        app.pages.point->Text_01_L->setText(QStringLiteral("  116 12 37.251  "));
        app.pages.point->Opt_01_Out_3->click();
        app.pages.contained->Text_05_In_TH->setText(QStringLiteral(" J50 "));
        app.restart();
        QCOMPARE(app.pages.point->Text_01_L->text(), QStringLiteral("116 12 37.251"));
        QVERIFY(app.pages.point->Opt_01_Out_3->value());
        QVERIFY(!app.pages.point->Opt_01_Out_1->value());
        QCOMPARE(app.pages.contained->Text_05_In_TH->text(), QStringLiteral("J50")); // read trimmed
        // The file keeps the spaces as typed; only reading the value back trims them.
        QVERIFY(readAll(app.path("Gridvane.ini")).contains(gbk("图号= J50 ")));
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the included moc file
// supplies the meta-object code that Q_OBJECT needs.
QTEST_MAIN(PagesTest)
#include "pages_test.moc"
