/*
 * Builds the controls shared by the region and contained-sheets pages and runs their list job.
 * buildListControls creates the widgets, attaches the result saver and registers start-up hooks;
 * parts() gives runList and showList the subset they need. runList asks whether to go on and
 * whether to write to a file. It then walks the sheets into a file sink or a text sink, or, for a
 * list over the editable limit, hands a ListLineSource to the LineView without walking. It ends in
 * showList, which makes either the QTextEdit or the LineView visible and tells the saver.
 */
#include "pages/list_run.h"

#include "numbering/scale_table.h"
#include "pages/page_kit.h"
#include "shell/controls/combo.h"
#include "shell/controls/line_view.h"
#include "shell/controls/option_button.h"
#include "shell/controls/progress_bar.h"
#include "shell/dialogs.h"
#include "shell/main_window.h"
#include "shell/result_saver.h"
#include "support/legacy_numbers.h"
#include "support/text_file.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace gridvane {

// Copies the shared widget pointers and sets the switch-over to the LineView at
// kEditableViewLines.
ListPageParts ListPageControls::parts() const {
    return {view, bar, heading, progressHeading, lines, saver, kEditableViewLines};
}

namespace {
// The lines of a list for the LineView, formed one at a time.
class ListLineSource : public LineSource {
public:
    // Holds one ListLines built from the header, the walk and the old-numbers flag; lineCount and
    // line only pass through to it, converting each line to a QString when asked.
    ListLineSource(const std::string &header, const SheetWalk &walk, bool oldNumbers)
        : m_lines(header, walk, oldNumbers) {}
    long long lineCount() const override { return m_lines.size(); }
    QString line(long long index) const override {
        return QString::fromStdString(m_lines.line(index));
    }

private:
    ListLines m_lines;
};
} // namespace

void showList(const ListPageParts &parts, const QString &text,
              std::shared_ptr<const LineSource> lines) {
    // The saver is given the line source first and told of the change last, after the text and the
    // visible widget are settled.
    parts.saver->showLines(lines);
    parts.view->setPlainText(text);
    parts.lines->setSource(lines);
    // Exactly one of the two widgets shows: the LineView when lines is non-null, the text view
    // otherwise. A null source also empties the LineView.
    parts.lines->setVisible(lines != nullptr);
    parts.view->setVisible(lines == nullptr);
    parts.saver->viewChanged();
}

ListPageControls buildListControls(MainWindow &window, int pageNumber, int top, int threshold,
                                   const QColor &barColour) {
    QWidget *f = window.frame(pageNumber);
    // Page number 2 is the region page; any other number is treated as the contained-sheets page.
    const PageId page = pageNumber == 2 ? kRegionPage : kContainedPage;
    // Fills %1 with the page number as two zero-padded digits, so for page 5 the pattern Cmb_%1_BL
    // gives Cmb_05_BL.
    auto name = [pageNumber](const char *pattern) {
        return QString::fromUtf8(pattern).arg(pageNumber, 2, 10, QLatin1Char('0')).toUtf8();
    };
    ListPageControls c;
    kit::label(f, nullptr, QStringLiteral("比例尺："), QRect(10, top, 60, 24));
    c.scaleList = kit::list(f, name("Cmb_%1_BL").constData(), QRect(70, top, 140, 24),
                            QStringLiteral("请选择比例尺"));
    QGroupBox *g = kit::group(f, name("Frame_%1_Out").constData(), QStringLiteral("输出选项"),
                              QRect(10, top + 30, 220, 50));
    c.newNumbers = kit::option(g, name("Option_%1_1").constData(), QStringLiteral("输出新图号"),
                               QRect(10, 22, 100, 20));
    c.oldNumbers = kit::option(g, name("Option_%1_2").constData(), QStringLiteral("输出旧图号"),
                               QRect(112, 22, 100, 20));
    c.newNumbers->setValue(true);
    c.compute = kit::button(f, name("Cmd_%1_计算").constData(), QStringLiteral("计算（&B）"),
                            QRect(20, top + 92, 96, 30));
    c.save = kit::button(f, name("Cmd_%1_保存").constData(), QStringLiteral("保存（&S）"),
                         QRect(130, top + 92, 96, 30));
    c.save->setEnabled(false);
    // Both headings take the same rectangle; the progress heading starts hidden and runList swaps
    // the two while a walk runs.
    c.progressHeading = kit::label(f, name("Label_%1_View_1").constData(),
                                   QStringLiteral("计算进度"), QRect(300, 6, 80, 18));
    c.heading = kit::label(f, name("Label_%1_View").constData(), QStringLiteral("计算结果"),
                           QRect(300, 6, 80, 18));
    c.heading->setAutoFillBackground(true);
    c.progressHeading->hide();
    c.bar = kit::progress(f, name("ProgressBar_%1_1").constData(), QRect(10, top + 136, 280, 20),
                          barColour);
    c.view = new QTextEdit(f);
    c.view->setObjectName(QString::fromUtf8(name("Text_%1_View01")));
    c.view->setGeometry(300, 26, 276, 290);

    // The saver is attached with the page's threshold, the Save button and the text view; Save
    // itself was created disabled above.
    c.saver = window.attachSaver(page, threshold, c.save, c.view);
    c.lines = new LineView(f);
    c.lines->setObjectName(QString::fromUtf8(name("Text_%1_Lines")));
    // The LineView takes the text view's exact geometry so it can stand in its place, hidden until
    // showList picks it.
    c.lines->setGeometry(c.view->geometry());
    c.lines->hide();
    // Any change of scale, or a click on either output option, sets the page's change flag to 1.
    auto changed = [&window, page] { window.state().Changes(page) = 1; };
    QObject::connect(c.scaleList, &Combo::changed, f, changed);
    for (OptionButton *o : {c.newNumbers, c.oldNumbers})
        QObject::connect(o, &OptionButton::clicked, f, changed);

    // The pointers are copied out of c because c is a local returned by value; the hooks must
    // capture the widgets, not the struct.
    ProgressBar *bar = c.bar;
    QPushButton *save = c.save;
    Combo *list = c.scaleList;
    window.hooks().hideProgressBars.push_back([bar] { bar->hide(); });
    window.hooks().disableSaves.push_back([save] { save->setEnabled(false); });
    window.hooks().fillLists.push_back([list] { kit::fillScaleList(list); });
    return c;
}

// Returns false only when the user stops before the walk or the file cannot be opened. From the
// walk on it returns true, even when closing the file fails.
bool runList(MainWindow &window, const ListPageParts &parts, const ListJob &job) {
    Dialogs &d = window.dialogs();
    const long long E = job.walk.estimate;
    // The question is asked only above askAbove, and any answer but Yes stops the job with nothing
    // changed.
    if (E > job.askAbove && d.message(estimateQuestion(E)) != Answer::Yes)
        return false;

    bool toFile = false;
    std::string path;
    // The file offer's threshold depends on the numbering chosen. Cancel stops and No goes on into
    // the view. Yes needs a file chosen in the save dialog, and an empty choice stops.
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
            d.message(text::ioFailure(*err));
            return false;
        }
    }

    // The bar runs from 1 to the estimate E, and the walk reports each count through onProgress.
    // At or below progressAbove no bar is shown.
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
    // messagesUntilIgnored is installed only while the window's AskTH flag is set; otherwise
    // rejections raise no message.
    if (window.state().AskTH)
        wo.onRejection = messagesUntilIgnored(d);
    ProgressBar *bar = parts.bar;
    wo.onProgress = [bar](long long n) { bar->setValue(static_cast<int>(n)); };

    // A list longer than the editable view takes is not walked into text at all: the LineView
    // forms the lines it shows from the grid of the walk.
    std::shared_ptr<const LineSource> lines;
    // The source is built only for output to the view, and kept only when its lines exceed
    // editableLines. With the default limit, 100,001 lines go to the LineView and 100,000 go into
    // the text view through a normal walk.
    if (!toFile) {
        auto source = std::make_shared<ListLineSource>(job.viewHeader, job.walk, !job.newNumbers);
        if (source->lineCount() > parts.editableLines)
            lines = source;
    }

    long long n = 0;
    std::string viewText;
    if (lines) {
        // No walk is run on this branch: the count comes from the line source itself.
        n = lines->lineCount();
    } else if (toFile) {
        FileListSink sink(writer);
        sink.begin(job.fileHeader);
        n = walkSheets(job.walk, wo, sink);
        sink.finish(n);
    } else {
        ViewTextSink sink(job.viewHeader);
        n = walkSheets(job.walk, wo, sink);
        viewText = sink.finish(n);
    }

    // The headings, bar and cursor are restored whether or not the bar was shown.
    parts.heading->show();
    parts.progressHeading->hide();
    parts.bar->hide();
    d.setWaitCursor(false);
    if (job.afterWalk)
        job.afterWalk();

    if (toFile) {
        // A close failure is reported and the view is left as it was; the walk still counts as
        // done.
        if (auto err = writer.close()) {
            d.message(text::ioFailure(*err));
            return true;
        }
        // After a file write the view is emptied, and the message gives the count and the path.
        showList(parts, QString(), nullptr);
        d.message(fileWrittenMessage(n, path));
    } else if (lines) {
        showList(parts, QString(), lines);
    } else {
        // CRLF line ends from the text sink become LF for the editor.
        showList(
            parts,
            QString::fromStdString(viewText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
            nullptr);
    }
    return true;
}

} // namespace gridvane
