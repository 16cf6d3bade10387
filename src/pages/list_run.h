// The long job of the region and contained-sheets pages: the estimate question, the offer to
// write straight to a file, the progress bar, the walk and the output, in the pages' order.
#pragma once

#include "support/message.h"
#include "tasks/sheet_lists.h"

#include <functional>
#include <string>

class QLabel;
class QTextEdit;

namespace gridvane {

class MainWindow;
class ProgressBar;

struct ListPageParts {
    QTextEdit *view;
    ProgressBar *bar;
    QLabel *heading;         // "计算结果"
    QLabel *progressHeading; // "计算进度", beneath it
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

// Returns false when the user stopped the job before the walk (the view is left as it was).
bool runList(MainWindow &window, const ListPageParts &parts, const ListJob &job);

} // namespace gridvane
