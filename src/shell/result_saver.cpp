/*
 * Keeps a result page's Save button and change flag in step with its view, and writes the view's
 * content when Save is clicked. viewChanged compares the view's trimmed length with the page's
 * threshold, unless a line source set by showLines stands in for the view. save asks for a file
 * through the window's dialog and then writes either the lines or the view text, reporting a
 * failure through Dialogs.
 */
#include "shell/result_saver.h"

#include "shell/controls/line_view.h"
#include "shell/dialogs.h"
#include "support/legacy_numbers.h"
#include "support/text_file.h"

#include <QAbstractButton>

namespace gridvane {

ResultSaver::ResultSaver(QObject *parent, WindowState &state, PageId page, int threshold,
                         QAbstractButton *saveButton, std::function<QString()> viewText,
                         std::function<void()> chooseSaveFile, Dialogs &dialogs)
    : QObject(parent), m_state(state), m_page(page), m_threshold(threshold), m_button(saveButton),
      m_viewText(std::move(viewText)), m_choose(std::move(chooseSaveFile)), m_dialogs(dialogs) {
    connect(saveButton, &QAbstractButton::clicked, this, &ResultSaver::save);
}

int ResultSaver::trimmedLength(const QString &text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    // toUcs4 counts code points, so a surrogate pair counts once; only spaces are trimmed, so "
    // ab\r\n  " gives 4.
    return static_cast<int>(text.mid(b, e - b).toUcs4().size());
}

void ResultSaver::showLines(std::shared_ptr<const LineSource> lines) {
    m_lines = std::move(lines);
}

void ResultSaver::viewChanged() {
    // While a line source is shown the threshold is not checked: the flag is 1 and Save is
    // enabled.
    if (!m_lines && trimmedLength(m_viewText()) < m_threshold) {
        m_state.Changes(m_page) = 0;
        m_button->setEnabled(false);
        if (m_below)
            m_below();
    } else {
        m_state.Changes(m_page) = 1;
        m_button->setEnabled(true);
    }
}

void ResultSaver::save() {
    m_choose();
    // An empty path means the dialog was cancelled, and nothing is written.
    if (m_state.DialogFile.isEmpty())
        return;
    std::optional<text::IoError> failed;
    if (m_lines) {
        // Line by line, in constant memory: the same bytes as the text with CR LF line ends and
        // one more CR LF.
        text::TextWriter w;
        failed = w.open(m_state.DialogFile.toStdString());
        for (long long i = 0, n = m_lines->lineCount(); !failed && i < n; ++i)
            w.writeLine(m_lines->line(i).toStdString());
        if (!failed)
            failed = w.close();
    } else {
        failed =
            text::writeResultFile(m_state.DialogFile.toStdString(), m_viewText().toStdString());
    }
    if (auto err = failed) {
        // The save is abandoned and said so; Save stays enabled for another try.
        m_dialogs.message(text::ioFailure(*err));
        return;
    }
    m_button->setEnabled(false);
}

} // namespace gridvane
