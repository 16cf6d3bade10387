// The Save command and the view-change rule shared by the four result views: the Save button
// follows the view (enabled from the page's threshold of characters on), the page's change flag
// with it, and Save writes the view's whole text and one more CR LF to the file chosen in the
// save dialog.
#pragma once

#include "shell/window_state.h"

#include <QObject>
#include <functional>
#include <memory>

class QAbstractButton;

namespace gridvane {

class Dialogs;
class LineSource;

class ResultSaver : public QObject {
    Q_OBJECT
public:
    // `viewText` gives the view's plain text; `chooseSaveFile` runs the window's save dialog and
    // leaves the path in state.DialogFile. `belowThreshold` runs whenever the view falls below
    // the threshold (the parameters page hides its diagram button then).
    ResultSaver(QObject *parent, WindowState &state, PageId page, int threshold,
                QAbstractButton *saveButton, std::function<QString()> viewText,
                std::function<void()> chooseSaveFile, Dialogs &dialogs);

    void setBelowThresholdAction(std::function<void()> action) { m_below = std::move(action); }

    // A list too long for the view is shown in a LineView instead: from now on Save writes
    // those lines (each followed by CR LF, the bytes the view's text would give) and the list
    // counts as the view's content. nullptr: back to the view's own text.
    void showLines(std::shared_ptr<const LineSource> lines);

    // The view-change rule; connect the view's change notification here.
    void viewChanged();
    // The Save command.
    void save();

    // Characters of the text without blanks at both ends; line ends count.
    static int trimmedLength(const QString &text);

private:
    WindowState &m_state;
    PageId m_page;
    int m_threshold;
    QAbstractButton *m_button;
    std::function<QString()> m_viewText;
    std::function<void()> m_choose;
    std::function<void()> m_below;
    Dialogs &m_dialogs;
    std::shared_ptr<const LineSource> m_lines;
};

} // namespace gridvane
