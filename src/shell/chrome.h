// The window's own pictures, drawn by the program: the two header strips, the picture buttons
// and the hand cursors.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <QString>

namespace gridvane::chrome {

// Twips to pixels at 96 dots per inch (15 twips a pixel).
inline int tw(int twips) {
    return (twips + 7) / 15;
}

// The header strip: the program's title in red on a grey band, width x height pixels.
QPixmap headerStrip(int width, int height, bool withContactLine);
// Picture buttons: minimise (a bar) and close (a cross).
QPixmap minimiseIcon(int size);
QPixmap closeIcon(int size);

// A hand cursor: the open hand shown over the header strips, or the closed hand of a drag.
QImage handImage(bool closed, int size = 32);
// The cursor from an icon file beside the program; nothing when the file is missing or bad.
bool cursorFromFile(const QString &path, QCursor &cursor);

} // namespace gridvane::chrome
