// Draws the two hand cursors of the header strips into icon files, at build time:
// make_cursors <folder> writes <folder>/handmove.ico (closed hand) and <folder>/hand5.ico.
#include "shell/chrome.h"

#include <QDir>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cursors <folder>\n");
        return 2;
    }
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    const struct {
        const char *name;
        bool closed;
    } cursors[] = {{"handmove.ico", true}, {"hand5.ico", false}};
    for (const auto &c : cursors) {
        QImageWriter w(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/") +
                           QString::fromLatin1(c.name),
                       "ico");
        if (!w.write(gridvane::chrome::handImage(c.closed))) {
            std::fprintf(stderr, "make_cursors: %s: %s\n", c.name,
                         w.errorString().toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
