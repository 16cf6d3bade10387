// The help command: the compiled user guide GridvaneHelp.chm beside the program, opened with the
// desktop's viewer for it. From the first help command on, F1 opens it too.
#pragma once

#include <QString>

namespace gridvane {

class Dialogs;

// True when the help file exists with more than 9 bytes.
bool helpFileUsable(const QString &path);

// Opens the help file or says that it is missing. Returns the path, which becomes the window's
// help file.
QString runHelp(const QString &programDir, Dialogs &dialogs);

// The user guide as web pages beside the program (help/index.html): the maker's web page.
QString userGuidePage(const QString &programDir);

} // namespace gridvane
