#include "shell/help.h"

#include "shell/dialogs.h"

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
        dialogs.openUrl(QUrl::fromLocalFile(path)); // a failing viewer is not reported
    else
        dialogs.message(
            Message{"在线帮助文件没有找到。", "帮助提示", MessageIcon::None, MessageButtons::Ok});
    return path;
}

QString userGuidePage(const QString &programDir) {
    return programDir + QStringLiteral("/help/index.html");
}

} // namespace gridvane
