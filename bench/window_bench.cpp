// Start-up of the window to its first paint, on the offscreen platform.
#include "pages/contained_page.h"
#include "pages/conversion_page.h"
#include "pages/parameters_page.h"
#include "pages/point_page.h"
#include "pages/pages.h"
#include "pages/region_page.h"
#include "pages/sheet_map.h"
#include "pages/survey_area_page.h"
#include "shell/controls/combo.h"
#include "shell/controls/line_view.h"
#include "shell/controls/option_button.h"
#include "shell/controls/text_input.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "tasks/batch_convert.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

class QuietDialogs : public gridvane::Dialogs {
public:
    gridvane::Answer message(const gridvane::Message &) override { return gridvane::Answer::Ok; }
    QString saveFileName(const QString &, const QString &) override { return QString(); }
    QString openFileName(const QString &, const QString &) override { return QString(); }
    bool openUrl(const QUrl &) override { return true; }
    void setWaitCursor(bool) override {}
};

// A program folder of its own, with its settings and lock there.
gridvane::MainWindowOptions optionsIn(const QTemporaryDir &dir, gridvane::Dialogs &dialogs) {
    gridvane::MainWindowOptions o;
    o.programDir = dir.path();
    o.settingsFolder = dir.path();
    o.lockPath = dir.path() + QStringLiteral("/lock");
    o.dialogs = &dialogs;
    return o;
}

// The window with its pages, started and shown.
struct ShownWindow {
    ShownWindow(const QTemporaryDir &dir, gridvane::Dialogs &dialogs)
        : window(optionsIn(dir, dialogs)), pages(gridvane::installPages(window)) {
        started = window.startUp();
        if (started)
            window.show();
    }
    // False, with the benchmark marked as failed, when the window refused to start.
    bool ready(benchmark::State &state) const {
        if (!started)
            state.SkipWithError("start-up refused");
        return started;
    }
    gridvane::MainWindow window;
    gridvane::Pages pages;
    bool started = false;
};

// From constructing the window through start-up (settings file present) to the first paint.
void BM_WindowStartUpToFirstPaint(benchmark::State &state) {
    QTemporaryDir dir;
    QuietDialogs dialogs;
    const gridvane::MainWindowOptions o = optionsIn(dir, dialogs);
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

// Answers the list pages' questions: go on (Yes), and show the list rather than write a file
// (No).
class ListDialogs : public QuietDialogs {
public:
    gridvane::Answer message(const gridvane::Message &m) override {
        return m.buttons == gridvane::MessageButtons::YesNo ? gridvane::Answer::Yes
                                                            : gridvane::Answer::No;
    }
};

long long residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The largest lists the pages take into their view: from Compute to the list painted, and the
// memory the shown list holds. Region page: the 60-120 E x 0-40 N and the whole grid
// 0-180 E x 0-100 N at 1:5,000; contained page: the 36,864 sheets of 1:5,000 in K-49 (old
// numbers, the editable view).
void BM_LargestListIntoView(benchmark::State &state) {
    QTemporaryDir dir;
    ListDialogs dialogs;
    ShownWindow started(dir, dialogs);
    if (!started.ready(state))
        return;
    gridvane::MainWindow &w = started.window;
    gridvane::Pages &pages = started.pages;
    const int job = static_cast<int>(state.range(0));
    const bool old = state.range(1) != 0;
    QWidget *shown = nullptr;
    QAbstractButton *compute = nullptr;
    if (job < 2) {
        gridvane::RegionPage *r = pages.region;
        w.tabStrip()->setCurrentIndex(1);
        r->Text_02_ld_L->setText(job == 0 ? QStringLiteral("60") : QStringLiteral("0"));
        r->Text_02_ld_B->setText(QStringLiteral("0"));
        r->Text_02_ru_L->setText(job == 0 ? QStringLiteral("120") : QStringLiteral("179.99"));
        r->Text_02_ru_B->setText(job == 0 ? QStringLiteral("40") : QStringLiteral("99.99"));
        r->Cmb_02_BL->setListIndex(0);
        r->Option_02_1->setValue(!old);
        r->Option_02_2->setValue(old);
        compute = r->Cmd_02_计算;
        shown = r->Text_02_Lines;
    } else {
        gridvane::ContainedPage *c = pages.contained;
        w.tabStrip()->setCurrentIndex(4);
        c->Text_05_In_TH->setText(QStringLiteral("K-49"));
        c->Cmb_05_BL->setListIndex(0);
        c->Option_05_1->setValue(!old);
        c->Option_05_2->setValue(old);
        compute = c->Cmd_05_计算;
        shown = c->Text_05_View01;
    }
    const long long before = residentKiB();
    long long after = before;
    for (auto _ : state) {
        compute->click();
        shown->repaint();
        after = std::max(after, residentKiB());
    }
    if (shown->isHidden())
        state.SkipWithError("the list is not shown");
    state.counters["list_memory_MiB"] = static_cast<double>(after - before) / 1024.0;
}
BENCHMARK(BM_LargestListIntoView)
    ->ArgNames({"job", "old"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// A batch file of `lines` sheet numbers (1:10,000 sheets of K-49, new numbers), converted in
// pair mode. arg 1 = 0: the conversion alone, as the page's own step makes it (view text
// included); 1: the page's whole command, from the click to the view painted. The difference
// is what showing the result costs.
void BM_BatchIntoView(benchmark::State &state) {
    const long long lines = state.range(0);
    const bool page = state.range(1) != 0;
    QTemporaryDir dir;
    const QString input = dir.path() + QStringLiteral("/sheets.txt");
    {
        QFile f(input);
        f.open(QIODevice::WriteOnly);
        QByteArray text;
        for (long long i = 0; i < lines; ++i)
            text += QStringLiteral("K49G%1%2\r\n")
                        .arg(1 + i % 96, 3, 10, QLatin1Char('0'))
                        .arg(1 + (i / 96) % 96, 3, 10, QLatin1Char('0'))
                        .toLatin1();
        f.write(text);
    }
    QuietDialogs dialogs;
    ShownWindow started(dir, dialogs);
    if (!started.ready(state))
        return;
    gridvane::MainWindow &w = started.window;
    gridvane::Pages &pages = started.pages;
    w.tabStrip()->setCurrentIndex(3);
    gridvane::ConversionPage *c = pages.conversion;
    c->Opt_04_TH_2->click();
    c->Opt_04_Out_2->click();
    c->Text_04_TH_File->setText(input);
    for (auto _ : state) {
        if (page) {
            c->Cmd_04_批图号计算->click();
            (c->Text_04_Lines->isHidden() ? static_cast<QWidget *>(c->Text_04_Out_1)
                                          : c->Text_04_Lines)
                ->repaint();
        } else {
            gridvane::BatchOptions o;
            o.comparison = true;
            auto r = gridvane::SaveTHFile(input.toStdString(), o, {});
            benchmark::DoNotOptimize(r);
        }
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_BatchIntoView)
    ->ArgNames({"lines", "page"})
    ->Args({99999, 0}) // with its count line, the longest batch the editable view takes
    ->Args({99999, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// Closing the window after five pages were changed: from the close to the window gone (the
// settings written, the lock released). arg 0: settings on tmpfs (/dev/shm), 1: on the disk of
// the current folder.
void BM_CloseAfterFiveChangedPages(benchmark::State &state) {
    const bool onDisk = state.range(0) != 0;
    QTemporaryDir dir(onDisk ? QStringLiteral("./gridvane-bench-XXXXXX")
                             : QStringLiteral("/dev/shm/gridvane-bench-XXXXXX"));
    QuietDialogs dialogs;
    int writes = 0, round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<gridvane::MainWindow>(optionsIn(dir, dialogs));
        gridvane::Pages pages = gridvane::installPages(*w);
        if (!w->startUp()) {
            state.SkipWithError("start-up refused");
            break;
        }
        const QString n = QString::number(++round); // a new value each time
        pages.point->Text_01_L->setText(n);
        pages.region->Text_02_ld_L->setText(n);
        pages.parameters->Text_03_In_TH->setText(QStringLiteral("J50"));
        pages.conversion->Text_04_In_TH->setText(n);
        pages.contained->Text_05_In_TH->setText(QStringLiteral("K-49"));
        w->show();
        const int before = w->settings().keyFileWrites();
        state.ResumeTiming();
        w->close();
        writes = w->settings().keyFileWrites() - before;
        w.reset();
    }
    state.counters["file_writes"] = writes;
}
BENCHMARK(BM_CloseAfterFiveChangedPages)
    ->ArgNames({"disk"})
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// One frame of the survey-area map with 100,000 sheets in view (a province at 1:5,000, 400 by
// 250 sheets), from 600 by 300 pixels (sheets of a pixel or two: the tint) to 4,800 by 2,400
// (sheets outlined, the larger ones numbered).
void BM_SheetMapFrame(benchmark::State &state) {
    gridvane::MapScene scene;
    const double dx = 112.5 / 3600, dy = 75.0 / 3600;
    for (int j = 0; j < 250; ++j)
        for (int i = 0; i < 400; ++i)
            scene.sheets.push_back({100 + i * dx, 30 + j * dy, 100 + (i + 1) * dx,
                                    30 + (j + 1) * dy,
                                    QStringLiteral("H47H%1%2").arg(j, 3, 10, QLatin1Char('0'))
                                        .arg(i, 3, 10, QLatin1Char('0')),
                                    (i + j) % 7 != 0});
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)) / 2);
    const gridvane::MapView view = gridvane::MapView::fitting(scene.extent(), size);
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        gridvane::SheetMapPainter::paint(p, scene, view, size);
    }
    state.counters["sheet_px"] = dx * view.pixelsPerDegree * view.xStretch();
}
BENCHMARK(BM_SheetMapFrame)->ArgName("width")->Arg(600)->Arg(1200)->Arg(2400)->Arg(4800)->Unit(benchmark::kMillisecond);

// The survey-area page from Alt+B to the map's first frame: a boundary of 10,000 vertices (a
// wavy ring about 170 km across, a prefecture) read from a GeoJSON file through GDAL, covered
// at 1:5,000 (about 2,500 sheets), listed in the view and drawn.
void BM_SurveyAreaOpenAndShow(benchmark::State &state) {
    QTemporaryDir dir;
    QuietDialogs dialogs;
    const QString boundary = dir.path() + QStringLiteral("/prefecture.geojson");
    {
        QString ring;
        const int n = 10000;
        for (int i = 0; i <= n; ++i) {
            const double a = 2 * M_PI * (i % n) / n;
            const double r = 0.75 * (1 + 0.08 * std::sin(9 * a) + 0.03 * std::sin(41 * a));
            ring += QStringLiteral("%1[%2,%3]")
                        .arg(i ? QStringLiteral(",") : QString())
                        .arg(117 + r * std::cos(a) / std::cos(31 * M_PI / 180), 0, 'f', 7)
                        .arg(31 + r * std::sin(a), 0, 'f', 7);
        }
        QFile f(boundary);
        f.open(QIODevice::WriteOnly);
        f.write(("{\"type\":\"Polygon\",\"coordinates\":[[" + ring + "]]}").toUtf8());
    }
    ShownWindow started(dir, dialogs);
    if (!started.ready(state))
        return;
    gridvane::MainWindow &w = started.window;
    gridvane::Pages &pages = started.pages;
    w.tabStrip()->setCurrentIndex(8);
    gridvane::SurveyAreaPage *page = pages.surveyArea;
    page->Text_09_File->setText(boundary);
    page->Option_09_1->click();
    page->Cmb_09_BL->setListIndex(0); // 1:5,000
    QImage frame(page->Map_09->size(), QImage::Format_ARGB32_Premultiplied);
    // The first time also opens GDAL.
    QElapsedTimer cold;
    cold.start();
    page->Cmd_09_计算->click();
    page->Map_09->render(&frame);
    state.counters["first_ms"] = static_cast<double>(cold.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        page->Cmd_09_计算->click();
        page->Map_09->render(&frame);
    }
    state.counters["sheets"] = static_cast<double>(page->Map_09->scene().sheets.size());
}
BENCHMARK(BM_SurveyAreaOpenAndShow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
