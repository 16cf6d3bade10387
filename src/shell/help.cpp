#include "shell/help.h"

#include "shell/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace gridvane {

bool helpFileUsable(const QString &path) {
    QFileInfo info(path);
    return info.isFile() && info.size() > 9;
}

QString runHelp(const QString &programDir, Dialogs &dialogs) {
    const QString path = programDir + QStringLiteral("/GridvaneHelp.chm");
    if (helpFileUsable(path))
        openHelp(programDir, path, dialogs);
    else
        dialogs.message(
            Message{"在线帮助文件没有找到。", "帮助提示", MessageIcon::None, MessageButtons::Ok});
    return path;
}

void openHelp(const QString &programDir, const QString &helpFile, Dialogs &dialogs) {
    // The same guide as web pages beside the program opens in any desktop's browser, where a
    // compiled help file needs a viewer that few desktops have; the help file is the fallback.
    const QString page = userGuidePage(programDir);
    const QString shown = QFileInfo(page).isFile() ? page : helpFile;
    dialogs.openUrlThen(QUrl::fromLocalFile(shown), [&dialogs, shown](bool opened) {
        if (!opened)
            dialogs.message(Message{"没有能够显示帮助的程序。帮助文件在：\r\n" +
                                        QDir::toNativeSeparators(shown).toStdString(),
                                    "帮助提示", MessageIcon::Exclamation, MessageButtons::Ok});
    });
}

QString userGuidePage(const QString &programDir) {
    return programDir + QStringLiteral("/help/index.html");
}

} // namespace gridvane
