// File helpers of the window's tests.
#pragma once

#include "shell/main_window.h"
#include "support/text_file.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace gridvane::testing {

inline QByteArray readAll(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline void writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// UTF-8 text as GBK bytes.
inline QByteArray gbk(const std::string &utf8) {
    text::GbkCodec c;
    return QByteArray::fromStdString(c.toGbk(utf8));
}

// A window on a temporary program folder that is also its settings folder, with its own lock.
inline MainWindowOptions optionsFor(const QString &folder, Dialogs *dialogs) {
    MainWindowOptions o;
    o.programDir = folder;
    o.settingsFolder = folder;
    o.lockPath = folder + QStringLiteral("/lock");
    o.dialogs = dialogs;
    return o;
}

} // namespace gridvane::testing
