#include "pages/list_run.h"

#include "shell/controls/progress_bar.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "support/legacy_numbers.h"
#include "support/text_file.h"

#include <QLabel>
#include <QTextEdit>

namespace gridvane {

bool runList(MainWindow &window, const ListPageParts &parts, const ListJob &job) {
    Dialogs &d = window.dialogs();
    const long long E = job.walk.estimate;
    if (E > job.askAbove && d.message(estimateQuestion(E)) != Answer::Yes)
        return false;

    bool toFile = false;
    std::string path;
    if (E > fileOfferAbove(job.newNumbers)) {
        Answer a = d.message(job.fileQuestion);
        if (a == Answer::Cancel)
            return false;
        if (a == Answer::Yes) {
            window.ChooseSaveFile();
            if (window.state().DialogFile.isEmpty())
                return false;
            path = window.state().DialogFile.toStdString();
            toFile = true;
        }
    }

    text::TextWriter writer;
    if (toFile) {
        if (auto err = writer.open(path)) {
            d.message(Message{"发生" + legacy::numberText(err->number) + "号错误！（" +
                                  err->description + "）",
                              "错误", MessageIcon::Exclamation, MessageButtons::Ok});
            return false;
        }
    }

    const bool showProgress = E > job.progressAbove;
    if (showProgress) {
        parts.bar->setMin(1);
        parts.bar->setMax(static_cast<int>(E));
        parts.bar->setValue(0);
        parts.bar->show();
        parts.heading->hide();
        parts.progressHeading->show();
    }
    d.setWaitCursor(true);

    WalkOptions wo;
    wo.oldNumbers = !job.newNumbers;
    if (window.state().AskTH)
        wo.onRejection = [&d](const Message &m) { d.message(m); };
    ProgressBar *bar = parts.bar;
    wo.onProgress = [bar](long long n) { bar->setValue(static_cast<int>(n)); };

    long long n = 0;
    std::string viewText;
    if (toFile) {
        FileListSink sink(writer);
        sink.begin(job.fileHeader);
        n = walkSheets(job.walk, wo, sink);
        sink.finish(n);
    } else {
        ViewTextSink sink(job.viewHeader);
        n = walkSheets(job.walk, wo, sink);
        viewText = sink.finish(n);
    }

    parts.heading->show();
    parts.progressHeading->hide();
    parts.bar->hide();
    d.setWaitCursor(false);
    if (job.afterWalk)
        job.afterWalk();

    if (toFile) {
        if (auto err = writer.close()) {
            d.message(Message{"发生" + legacy::numberText(err->number) + "号错误！（" +
                                  err->description + "）",
                              "错误", MessageIcon::Exclamation, MessageButtons::Ok});
            return true;
        }
        parts.view->setPlainText(QString());
        d.message(fileWrittenMessage(n, path));
    } else {
        parts.view->setPlainText(
            QString::fromStdString(viewText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }
    return true;
}

} // namespace gridvane
