// The window with its pages in a temporary program folder, with a real settings file and
// scripted dialogs, for the pages' tests.
#pragma once

#include "pages/pages.h"
#include "shell/main_window.h"
#include "shell/qt_test_util.h"
#include "shell/scripted_dialogs.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace gridvane::testing {

inline QString msgText(const ScriptedDialogs &d, size_t i) {
    return QString::fromStdString(d.messages.at(i).text);
}

struct App {
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
    Pages pages{};

    QString path(const char *name) const {
        return dir.path() + QStringLiteral("/") + QString::fromUtf8(name);
    }

    void start() {
        window = std::make_unique<MainWindow>(optionsFor(dir.path(), &dialogs));
        pages = installPages(*window);
        QVERIFY(window->startUp());
        window->show();
        dialogs.openedUrls.clear();
    }
    void restart() {
        window->close();
        window.reset();
        start();
    }
};

} // namespace gridvane::testing
