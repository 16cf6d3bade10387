// Every modal interaction of the window goes through this interface: message boxes and their
// answers, the open and save dialogs, opening a page or document, the wait cursor. The window
// owns one; tests give it a scripted one.
#pragma once

#include "support/message.h"

#include <QString>
#include <QUrl>

class QAbstractButton;
class QMessageBox;
class QWidget;

namespace gridvane {

enum class Answer { Ok, Yes, No, Cancel, TryAgain, Continue };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the message modally and returns the button pressed.
    virtual Answer message(const Message &msg) = 0;
    // The save dialog: the chosen full path, or an empty text when cancelled. `proposed` is the
    // path chosen last; the dialog asks before replacing an existing file.
    virtual QString saveFileName(const QString &proposed, const QString &filter) = 0;
    // The open dialog with its read-only box ticked: the chosen path, or empty.
    virtual QString openFileName(const QString &proposed, const QString &filter) = 0;
    // Opens a web page or document with the desktop's program for it; false when that failed.
    virtual bool openUrl(const QUrl &url) = 0;
    // The hourglass cursor while a long job runs.
    virtual void setWaitCursor(bool on) = 0;
};

// The real dialogs, on Qt's widgets.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent) : m_parent(parent) {}
    Answer message(const Message &msg) override;
    QString saveFileName(const QString &proposed, const QString &filter) override;
    QString openFileName(const QString &proposed, const QString &filter) override;
    bool openUrl(const QUrl &url) override;
    void setWaitCursor(bool on) override;

private:
    QWidget *m_parent;
    bool m_waiting = false;
};

// Sets up a message box for the message: title, text, icon and buttons; the Try Again and
// Continue buttons of the Cancel/Try Again/Continue set are handed back.
void prepareMessageBox(QMessageBox &box, const Message &msg, QAbstractButton *&tryAgain,
                       QAbstractButton *&cont);

// The filter of the program's file dialogs: sheet-number files and all documents.
QString sheetFileFilter();

} // namespace gridvane
