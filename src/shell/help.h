// The help command: the user guide beside the program. GridvaneHelp.chm (the compiled guide)
// must be there; the guide's web pages (help/index.html) are opened through the desktop, or the
// compiled file when the pages are missing, and a desktop that can show neither is reported.
// From the first help command on, F1 opens it too.
#pragma once

#include <QString>

namespace gridvane {

class Dialogs;

// True when the help file exists with more than 9 bytes.
bool helpFileUsable(const QString &path);

// Opens the help file or says that it is missing. Returns the path, which becomes the window's
// help file.
QString runHelp(const QString &programDir, Dialogs &dialogs);

// Opens the guide for a usable help file, or says that nothing on the desktop can show it.
void openHelp(const QString &programDir, const QString &helpFile, Dialogs &dialogs);

// The user guide as web pages beside the program (help/index.html).
QString userGuidePage(const QString &programDir);

} // namespace gridvane
