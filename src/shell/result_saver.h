// The Save command and the view-change rule shared by the four result views: the Save button
// follows the view (enabled from the page's threshold of characters on), the page's change flag
// with it, and Save writes the view's whole text and one more CR LF to the file chosen in the
// save dialog.
#pragma once

#include "shell/window_state.h"

#include <QObject>
#include <functional>

class QAbstractButton;

namespace gridvane {

class Dialogs;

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
};

} // namespace gridvane
