// The long job of the region and contained-sheets pages: the estimate question, the offer to
// write straight to a file, the progress bar, the walk and the output, in the pages' order.
#pragma once

#include "support/message.h"
#include "tasks/sheet_lists.h"

#include <QColor>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPushButton;
class QTextEdit;
class QWidget;

namespace gridvane {

class MainWindow;
class ProgressBar;
class Combo;
class LineView;
class LineSource;
class ResultSaver;
class OptionButton;

// Lists up to this many lines go into the editable view as text; it shows them in well under
// half a second (100,000 lines: about 0.3 s to the first paint). Longer ones are shown by a
// read-only LineView that forms its lines as they come into sight.
inline constexpr long long kEditableViewLines = 100000;

struct ListPageParts {
    QTextEdit *view;
    ProgressBar *bar;
    QLabel *heading;         // "计算结果"
    QLabel *progressHeading; // "计算进度", beneath it
    LineView *lines;         // in the view's place for a longer list
    ResultSaver *saver;
    long long editableLines = kEditableViewLines;
};

struct ListJob {
    SheetWalk walk;
    bool newNumbers = true;
    std::string viewHeader; // header lines of the view
    std::string fileHeader; // header lines of a file written straight away
    long long askAbove = 0;
    long long progressAbove = 0;
    Message fileQuestion;
    // Runs when the walk has ended, before the output is put in place.
    std::function<void()> afterWalk;
};

// The controls the region page (2) and the contained-sheets page (5) share: the scale list, the
// two output options, Compute and Save, the result view with its two headings and the progress
// bar. Built with their names (Cmb_0N_BL, Option_0N_1, ...), wired to the page's change flag,
// to the Save rule with the page's threshold, and to the start-up steps.
struct ListPageControls {
    Combo *scaleList;
    OptionButton *newNumbers, *oldNumbers;
    QPushButton *compute, *save;
    QTextEdit *view;
    QLabel *heading, *progressHeading;
    ProgressBar *bar;
    LineView *lines;
    ResultSaver *saver;

    ListPageParts parts() const;
};

// `top` is where the scale list stands on the page; the rest follows below it.
ListPageControls buildListControls(MainWindow &window, int pageNumber, int top, int threshold,
                                   const QColor &barColour);

// Shows a list's text in the editable view, or its lines in the LineView in its place (`lines`
// not null), and lets the Save command follow.
void showList(const ListPageParts &parts, const QString &text,
              std::shared_ptr<const LineSource> lines);

// Returns false when the user stopped the job before the walk (the view is left as it was).
bool runList(MainWindow &window, const ListPageParts &parts, const ListJob &job);

} // namespace gridvane
