// Renders the application icon (an SVG) into the PNG sizes of the hicolor icon theme:
//   make_icons <icon.svg> <output folder>  ->  <folder>/<N>x<N>/apps/<name>.png
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Renders one SVG file into square PNG icons at seven sizes, writing each into a "<N>x<N>/apps"
// folder under the output folder and naming it after the SVG's file name without its last suffix.
// Wrong arguments exit with 2. An unreadable SVG, or the first PNG that cannot be written, exits
// with 1.
int main(int argc, char **argv) {
    // Set before QGuiApplication is built, so the tool runs without a display; this overrides any
    // platform the caller chose.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons <icon.svg> <output folder>\n");
        return 2;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", argv[1]);
        return 1;
    }
    // completeBaseName drops only the last suffix, so "app.icon.svg" gives "app.icon".
    const QString name = QFileInfo(QString::fromLocal8Bit(argv[1])).completeBaseName();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString folder =
            QString::fromLocal8Bit(argv[2]) + QStringLiteral("/%1x%1/apps").arg(size);
        // The result is not checked; a folder that cannot be made shows up as the save failure
        // below.
        QDir().mkpath(folder);
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so clearing it keeps parts the SVG leaves unpainted
        // transparent.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
        // Ends painting before the image is saved.
        p.end();
        if (!image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "make_icons: cannot write into %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
