// Start-up of the window to its first paint, on the offscreen platform.
#include "shell/dialogs.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

class QuietDialogs : public gridvane::Dialogs {
public:
    gridvane::Answer message(const gridvane::Message &) override { return gridvane::Answer::Ok; }
    QString saveFileName(const QString &, const QString &) override { return QString(); }
    QString openFileName(const QString &, const QString &) override { return QString(); }
    bool openUrl(const QUrl &) override { return true; }
    void setWaitCursor(bool) override {}
};

// From constructing the window through start-up (settings file present) to the first paint.
void BM_WindowStartUpToFirstPaint(benchmark::State &state) {
    QTemporaryDir dir;
    QuietDialogs dialogs;
    gridvane::MainWindowOptions o;
    o.programDir = dir.path();
    o.settingsFolder = dir.path();
    o.lockPath = dir.path() + QStringLiteral("/lock");
    o.dialogs = &dialogs;
    for (auto _ : state) {
        gridvane::MainWindow w(o);
        if (!w.startUp()) {
            state.SkipWithError("start-up refused");
            break;
        }
        w.show();
        w.repaint();
        state.PauseTiming();
        w.close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WindowStartUpToFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
