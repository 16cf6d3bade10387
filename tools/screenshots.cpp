// Renders the main window's pages into PNG files, for looking at the program without a
// desktop: screenshots <program folder> <output folder>. Messages are answered with OK and no
// page is opened.
#include "pages/pages.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"

#include "shell/controls/combo.h"
#include "shell/controls/option_button.h"
#include "shell/controls/text_input.h"
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTabBar>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// Starts the main window with its pages, using a temporary folder for settings and the lock file,
// and saves a PNG of every page tab into the output folder. With a third argument "demo", it first
// fills inputs and clicks compute buttons, found by object name, and then saves extra pictures of
// the neighbour lists and the batch comparison. The collapsed window is always captured last.
// SilentDialogs stands in for all user dialogs: messages go to stderr, no file is ever chosen, and
// URLs are reported as opened without opening anything.
class SilentDialogs : public gridvane::Dialogs {
public:
    gridvane::Answer message(const gridvane::Message &m) override {
        std::fprintf(stderr, "message: %s\n", m.text.c_str());
        // Only an OK-only message is answered Ok; every other button set gets No, so questions are
        // declined.
        return m.buttons == gridvane::MessageButtons::Ok ? gridvane::Answer::Ok
                                                         : gridvane::Answer::No;
    }
    QString saveFileName(const QString &, const QString &) override { return QString(); }
    QString openFileName(const QString &, const QString &) override { return QString(); }
    bool openUrl(const QUrl &) override { return true; }
    void setWaitCursor(bool) override {}
};
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // Any third argument is accepted here, but only "demo" changes the run.
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: screenshots <program folder> <output folder> [demo]\n");
        return 2;
    }
    // A fixed 12-pixel font keeps text size independent of the desktop's font settings.
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);
    // The folder and everything in it, including the batch file below, is deleted when main
    // returns.
    QTemporaryDir settings;
    SilentDialogs dialogs;
    gridvane::MainWindowOptions o;
    o.programDir = QString::fromLocal8Bit(argv[1]);
    o.settingsFolder = settings.path();
    o.lockPath = settings.path() + QStringLiteral("/lock");
    o.dialogs = &dialogs;
    gridvane::MainWindow w(o);
    gridvane::installPages(w);
    // A failed start-up exits with 1 before any picture is taken.
    if (!w.startUp())
        return 1;
    w.show();
    // With "demo", fill each page with an example and compute it before the picture is taken.
    const bool demo = argc > 3 && QString::fromLocal8Bit(argv[3]) == QStringLiteral("demo");
    // Each helper looks its widget up by object name and silently does nothing if none matches, so
    // a renamed control leaves that demo step undone without an error.
    auto set = [&w](const char *name, const char *text) {
        if (auto *t = w.findChild<gridvane::TextInput *>(QString::fromUtf8(name)))
            t->setText(QString::fromUtf8(text));
    };
    auto click = [&w](const char *name) {
        if (auto *b = w.findChild<QAbstractButton *>(QString::fromUtf8(name)))
            b->click();
    };
    auto option = [&w](const char *name) {
        if (auto *o = w.findChild<gridvane::OptionButton *>(QString::fromUtf8(name)))
            o->click();
    };
    if (demo) {
        set("Text_01_L", "116 12 37.251");
        set("Text_01_B", "24 54 41.924");
        click("Cmd_01_计算");
        set("Text_02_ld_L", "116");
        set("Text_02_ld_B", "39");
        set("Text_02_ru_L", "117");
        set("Text_02_ru_B", "40");
        if (auto *c = w.findChild<gridvane::Combo *>(QStringLiteral("Cmb_02_BL")))
            c->setListIndex(3);
        click("Cmd_02_计算");
        set("Text_03_In_TH", "J50");
        if (auto *c = w.findChild<gridvane::Combo *>(QStringLiteral("Combo_03_1")))
            c->setListIndex(1);
        click("Cmd_03_计算");
        set("Text_04_In_TH", "K-49-144-D");
        click("Cmd_04_单幅计算");
        set("Text_05_In_TH", "J-50");
        if (auto *c = w.findChild<gridvane::Combo *>(QStringLiteral("Cmb_05_BL")))
            c->setListIndex(6);
        click("Cmd_05_计算");
        // The survey-area page over the example boundary, at 1:50,000.
        w.tabStrip()->setCurrentIndex(8);
        option("Option_09_1");
        set("Text_09_File", GRIDVANE_SOURCE_DIR "/examples/survey_area.geojson");
        if (auto *c = w.findChild<gridvane::Combo *>(QStringLiteral("Cmb_09_BL")))
            c->setListIndex(3);
        click("Cmd_09_计算");
    }
    QDir().mkpath(QString::fromLocal8Bit(argv[2]));
    // Tab k-1 is saved as pageK.png, so page1.png is the first tab.
    for (int k = 1; k <= gridvane::MainWindow::kPageCount; ++k) {
        w.tabStrip()->setCurrentIndex(k - 1);
        // Lets the tab switch be laid out and painted before grab reads the window.
        app.processEvents();
        w.grab().save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/page%1.png").arg(k));
    }
    if (demo) {
        // Index 2 is the third tab, the page whose controls carry "03".
        w.tabStrip()->setCurrentIndex(2);
        click("Cmd_03_View_hide");
        set("Text_03_In_TH", "J50E001001");
        click("Cmd_03_XLTH");
        app.processEvents();
        w.grab().save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/neighbours.png"));
    }
    if (demo) {
        // The neighbours with old numbers, the longest they get.
        option("Option_03_2");
        set("Text_03_In_TH", "K49H192191");
        click("Cmd_03_XLTH");
        app.processEvents();
        w.grab().save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/neighbours-old.png"));
        // Closes that list before the next page is set up.
        click("Cmd_03_SLTH_关闭");
        // The batch conversion in comparison mode, over a small file of sheet numbers.
        const QString batch = settings.path() + QStringLiteral("/sheets.txt");
        QFile f(batch);
        if (f.open(QIODevice::WriteOnly))
            f.write("G50H149071\r\nK-49-144-(64)-d\r\nJ50E001001\r\nk49f048048\r\n");
        f.close();
        w.tabStrip()->setCurrentIndex(3);
        option("Opt_04_TH_2");
        option("Opt_04_Out_2");
        set("Text_04_TH_File", batch.toUtf8().constData());
        click("Cmd_04_批图号计算");
        app.processEvents();
        w.grab().save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/batch-compare.png"));
    }
    // Done last, so the page pictures above show the full window.
    w.collapse();
    app.processEvents();
    w.grab().save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/collapsed.png"));
    return 0;
}
