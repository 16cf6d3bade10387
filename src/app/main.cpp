// Gridvane: the window.
#include "pages/pages.h"
#include "shell/main_window.h"
#include "shell/settings_file.h"

#include <QApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

#include <cstdio>

namespace {
// For the start-up benchmark: with GRIDVANE_REPORT_STARTUP set, the moment the window is first
// painted (milliseconds since the epoch, as the benchmark's clock reads them) goes to standard
// output and the program ends.
class ReportFirstPaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            std::printf("painted %lld\n",
                        static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_done = false;
};
} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gridvane"));
    QApplication::setApplicationVersion(QStringLiteral(GRIDVANE_VERSION));
    // Qt's own words (the file dialogs, the edit menus) in Chinese too.
    QTranslator qtWords;
    if (qtWords.load(QStringLiteral("qtbase_zh_CN"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtWords);
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);

    gridvane::MainWindowOptions options;
    options.programDir = QApplication::applicationDirPath();
    options.dataDir = gridvane::dataFolderFor(options.programDir);
    // An installed program (bin/ beside share/gridvane/) keeps its settings in the user's
    // configuration folder, whoever runs it: a system folder is no place for one user's
    // settings, even where it could be written.
    if (options.dataDir != options.programDir)
        options.settingsFolder = gridvane::SettingsFile::userConfigFolder();
    options.baseName = QFileInfo(QApplication::applicationFilePath()).completeBaseName();
    gridvane::MainWindow window(options);
    gridvane::installPages(window);
    if (!window.startUp())
        return 0; // another instance runs: it has been told, and this one ends at once
    if (QScreen *screen = QApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    if (qEnvironmentVariableIsSet("GRIDVANE_REPORT_STARTUP"))
        window.installEventFilter(new ReportFirstPaint(&window));
    window.show();
    QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
    return app.exec();
}
