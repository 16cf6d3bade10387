// Renders the main window's eight pages into PNG files, for looking at the program without a
// desktop: screenshots <program folder> <output folder>. Messages are answered with OK and no
// page is opened.
#include "shell/dialogs.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTabBar>
#include <QTemporaryDir>
#include <cstdio>

namespace {
class SilentDialogs : public gridvane::Dialogs {
public:
    gridvane::Answer message(const gridvane::Message &m) override {
        std::fprintf(stderr, "message: %s\n", m.text.c_str());
        return gridvane::Answer::Ok;
    }
    QString saveFileName(const QString &, const QString &) override { return QString(); }
    QString openFileName(const QString &, const QString &) override { return QString(); }
    bool openUrl(const QUrl &) override { return true; }
    void setWaitCursor(bool) override {}
};
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: screenshots <program folder> <output folder>\n");
        return 2;
    }
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);
    QTemporaryDir settings;
    SilentDialogs dialogs;
    gridvane::MainWindowOptions o;
    o.programDir = QString::fromLocal8Bit(argv[1]);
    o.settingsFolder = settings.path();
    o.lockPath = settings.path() + QStringLiteral("/lock");
    o.dialogs = &dialogs;
    gridvane::MainWindow w(o);
    if (!w.startUp())
        return 1;
    w.show();
    QDir().mkpath(QString::fromLocal8Bit(argv[2]));
    for (int k = 1; k <= 8; ++k) {
        w.tabStrip()->setCurrentIndex(k - 1);
        app.processEvents();
        w.grab().save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/page%1.png").arg(k));
    }
    w.collapse();
    app.processEvents();
    w.grab().save(QString::fromLocal8Bit(argv[2]) + QStringLiteral("/collapsed.png"));
    return 0;
}
