// Every modal interaction of the window goes through this interface: message boxes and their
// answers, the open and save dialogs, opening a page or document, the wait cursor. The window
// owns one; tests give it a scripted one.
#pragma once

#include "support/message.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QAbstractButton;
class QFont;
class QMessageBox;
class QObject;
class QWidget;

namespace gridvane {

enum class Answer { Ok, Yes, No, Cancel, TryAgain, Continue, IgnoreAll };

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // Shows the message modally and returns the button pressed.
    virtual Answer message(const Message &msg) = 0;
    // One of a run of messages a long job may show (a rejected line of a batch): its box has a
    // button 全部忽略 beside its own, answered with Answer::IgnoreAll, after which the job
    // shows no more of them. Without a box of its own, the plain message.
    virtual Answer messageOfMany(const Message &msg) { return message(msg); }
    // The save dialog: the chosen full path, or an empty text when cancelled. `proposed` is the
    // path chosen last; the dialog asks before replacing an existing file.
    virtual QString saveFileName(const QString &proposed, const QString &filter) = 0;
    // The open dialog with its read-only box ticked: the chosen path, or empty.
    virtual QString openFileName(const QString &proposed, const QString &filter) = 0;
    // Opens a web page or document with the desktop's program for it; false when that failed.
    virtual bool openUrl(const QUrl &url) = 0;
    // Opens it the same way and tells `done` whether that worked, which with a desktop's opener
    // is known only once the opener has finished (it starts, then finds no program). `done`
    // may run later, from the event loop.
    virtual void openUrlThen(const QUrl &url, std::function<void(bool opened)> done) {
        done(openUrl(url));
    }
    // The hourglass cursor while a long job runs.
    virtual void setWaitCursor(bool on) = 0;
    // A long job the user may stop. Between beginStoppable and endStoppable the job asks
    // stopRequested() now and then (many times a second): the real dialogs then keep the window
    // painted and, after a moment, show `label` with a 取消 button, which makes the answer true.
    virtual void beginStoppable(const QString &label) { (void)label; }
    virtual bool stopRequested() { return false; }
    virtual void endStoppable() {}
};

// The real dialogs, on Qt's widgets.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget *parent);
    ~QtDialogs() override;
    Answer message(const Message &msg) override;
    Answer messageOfMany(const Message &msg) override;
    QString saveFileName(const QString &proposed, const QString &filter) override;
    QString openFileName(const QString &proposed, const QString &filter) override;
    bool openUrl(const QUrl &url) override;
    void openUrlThen(const QUrl &url, std::function<void(bool opened)> done) override;
    void setWaitCursor(bool on) override;
    void beginStoppable(const QString &label) override;
    bool stopRequested() override;
    void endStoppable() override;

private:
    Answer show(const Message &msg, bool offerIgnoreAll);
    QWidget *m_parent;
    bool m_waiting = false;
    struct Stoppable;
    std::unique_ptr<Stoppable> m_stoppable;
};

// Sets up a message box for the message: title, text, icon and buttons; the Try Again and
// Continue buttons of the Cancel/Try Again/Continue set are handed back, and so is the
// 全部忽略 button when `offerIgnoreAll` asks for it.
void prepareMessageBox(QMessageBox &box, const Message &msg, QAbstractButton *&tryAgain,
                       QAbstractButton *&cont, bool offerIgnoreAll = false,
                       QAbstractButton **ignoreAll = nullptr);

// A function for a long job's run of messages: each is shown with its 全部忽略 button until
// that button is pressed, and none after.
std::function<void(const Message &)> messagesUntilIgnored(Dialogs &dialogs);

// Puts a shown top-level box's own area in the middle of the window's, or of the screen while
// the window is not shown.
void centreOnWindow(QWidget *box, QWidget *window);

// Puts a dialog in the middle of the window the first time it is exposed, once the window
// manager has framed it, whatever that did with it when it mapped it. Keep the object while the
// dialog is shown.
std::unique_ptr<QObject> centreWhenExposed(QWidget *box, QWidget *window);

// The font a table message is shown in: CJK monospaced, a Latin character half an ideograph.
QFont tableFont(const QFont &like);

// The filter of the program's file dialogs: sheet-number files and all documents.
QString sheetFileFilter();

} // namespace gridvane
