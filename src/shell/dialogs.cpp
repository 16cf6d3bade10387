#include "shell/dialogs.h"

#include "shell/window_position.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <memory>

namespace gridvane {

QFont tableFont(const QFont &like) {
    QFont f(like);
    f.setFamilies({QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("NSimSun"),
                   QStringLiteral("SimSun")});
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

QString sheetFileFilter() {
    // "图号文件(*.TXT)|*.txt|全部文档(*.*)|*.*" in Qt's notation.
    return QStringLiteral("图号文件(*.TXT) (*.txt *.TXT);;全部文档(*.*) (*)");
}

Answer QtDialogs::message(const Message &msg) {
    return show(msg, false);
}

Answer QtDialogs::messageOfMany(const Message &msg) {
    return show(msg, true);
}

void centreOnWindow(QWidget *box, QWidget *window) {
    QRect around;
    if (window && window->isVisible()) {
        settleWindowPosition(window);
        around = window->geometry();
    } else if (QScreen *screen = box->screen()) {
        around = screen->availableGeometry();
    } else {
        return;
    }
    // The box's own area, centred; its title bar, if the window manager gives it one, lies above.
    QRect placed(QPoint(0, 0), box->size());
    placed.moveCenter(around.center());
    box->setGeometry(placed);
}

namespace {
// Centres a box the first time it is exposed: then the window manager has framed it.
class CentreWhenExposed : public QObject {
public:
    CentreWhenExposed(QWidget *box, QWidget *window) : m_box(box), m_window(window) {
        box->winId(); // its window exists from here on
        box->windowHandle()->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Expose && !m_done && m_box->windowHandle()->isExposed()) {
            m_done = true;
            QTimer::singleShot(0, m_box, [box = m_box, window = m_window] {
                centreOnWindow(box, window);
            });
        }
        return false;
    }

private:
    QWidget *m_box, *m_window;
    bool m_done = false;
};
} // namespace

std::unique_ptr<QObject> centreWhenExposed(QWidget *box, QWidget *window) {
    return std::make_unique<CentreWhenExposed>(box, window);
}

std::function<void(const Message &)> messagesUntilIgnored(Dialogs &dialogs) {
    auto ignored = std::make_shared<bool>(false);
    return [&dialogs, ignored](const Message &m) {
        if (!*ignored && dialogs.messageOfMany(m) == Answer::IgnoreAll)
            *ignored = true;
    };
}

Answer QtDialogs::show(const Message &msg, bool offerIgnoreAll) {
    // Centred on the window where it really stands (on the screen while it is not shown).
    settleWindowPosition(m_parent);
    // A window not shown (a second start's) has no place of its own yet: the screen's middle.
    QMessageBox box(m_parent && m_parent->isVisible() ? m_parent : nullptr);
    QAbstractButton *tryAgain = nullptr, *cont = nullptr, *ignoreAll = nullptr;
    prepareMessageBox(box, msg, tryAgain, cont, offerIgnoreAll, &ignoreAll);
    // A box of its own (a second start's) competes with the running window, which stays above
    // ordinary windows: it must stay above too, or it opens unseen beneath that window.
    if (!box.parentWidget())
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Once on the screen, at its final size and in its frame, the box is put in the middle of
    // the window (or screen), whatever the window manager did with it when it mapped it.
    auto centre = centreWhenExposed(&box, m_parent);
    int r = box.exec();
    if (ignoreAll && box.clickedButton() == ignoreAll)
        return Answer::IgnoreAll;
    if (msg.buttons == MessageButtons::CancelTryAgainContinue) {
        QAbstractButton *b = box.clickedButton();
        if (b == tryAgain)
            return Answer::TryAgain;
        if (b == cont)
            return Answer::Continue;
        return Answer::Cancel;
    }
    switch (r) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::Ok;
    }
}

void prepareMessageBox(QMessageBox &box, const Message &msg, QAbstractButton *&tryAgain,
                       QAbstractButton *&cont, bool offerIgnoreAll, QAbstractButton **ignoreAll) {
    const QString title = QString::fromStdString(msg.shownTitle());
    box.setWindowTitle(title);
    if (msg.table)
        if (auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
            label->setFont(tableFont(label->font()));
    box.setText(
        QString::fromStdString(msg.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (msg.icon) {
    case MessageIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MessageIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    switch (msg.buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        break;
    case MessageButtons::CancelTryAgainContinue: {
        // In the order Cancel, Try Again, Continue: buttons of one role keep the order they are
        // added in, where different roles would be rearranged by the platform's layout.
        QAbstractButton *cancel = box.addButton(QStringLiteral("取消"), QMessageBox::ActionRole);
        tryAgain = box.addButton(QStringLiteral("重试(&T)"), QMessageBox::ActionRole);
        cont = box.addButton(QStringLiteral("继续(&C)"), QMessageBox::ActionRole);
        box.setEscapeButton(cancel);
        box.setDefaultButton(static_cast<QPushButton *>(cancel));
        break;
    }
    }
    if (offerIgnoreAll) {
        // Beside the message's own buttons; Escape still answers as before.
        QAbstractButton *own = box.escapeButton();
        if (!own && box.buttons().size() == 1)
            own = box.buttons().front();
        QAbstractButton *b = box.addButton(QStringLiteral("全部忽略"), QMessageBox::ActionRole);
        if (own)
            box.setEscapeButton(own);
        if (ignoreAll)
            *ignoreAll = b;
    }
    // Last, as setting the text or icon lays the box out anew. A short text makes a narrow
    // box, and the window manager then cuts its title ("G… e"): the box is kept wide enough
    // for the title and the title bar's own buttons.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
        QFont titleFont = box.font();
        titleFont.setBold(true);
        const int wanted = QFontMetrics(titleFont).horizontalAdvance(title) + 160;
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

QString QtDialogs::saveFileName(const QString &proposed, const QString &filter) {
    settleWindowPosition(m_parent);
    // Asking before replacing an existing file is the dialog's default.
    // The filter list shows its descriptions alone ("图号文件(*.TXT)"), not Qt's patterns too.
    return QFileDialog::getSaveFileName(m_parent, QStringLiteral("保存"), proposed, filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtDialogs::openFileName(const QString &proposed, const QString &filter) {
    settleWindowPosition(m_parent);
    return QFileDialog::getOpenFileName(m_parent, QStringLiteral("打开图号文件"), proposed, filter,
                                        nullptr,
                                        QFileDialog::ReadOnly | QFileDialog::HideNameFilterDetails);
}

bool QtDialogs::openUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
}

void QtDialogs::openUrlThen(const QUrl &url, std::function<void(bool opened)> done) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // xdg-open is started apart from this program (closing the window must not close the
    // viewer it starts) and leaves its exit status in a file, which is looked at until it
    // comes. An opener still busy after a while has found its program.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    auto status = std::make_shared<QTemporaryFile>(QDir::tempPath() +
                                                   QStringLiteral("/gridvane-open-XXXXXX"));
    if (!opener.isEmpty() && status->open()) {
        status->close();
        // The address and the file are the shell's arguments, never part of its command.
        const QStringList arguments{QStringLiteral("-c"),
                                    QStringLiteral("\"$0\" \"$1\" >/dev/null 2>&1; echo $? > \"$2\""),
                                    opener, url.toString(QUrl::FullyEncoded), status->fileName()};
        if (QProcess::startDetached(QStringLiteral("/bin/sh"), arguments)) {
            auto *poll = new QTimer(m_parent);
            auto waited = std::make_shared<QElapsedTimer>();
            waited->start();
            QObject::connect(poll, &QTimer::timeout, poll, [poll, status, waited, done] {
                QFile f(status->fileName());
                QByteArray code;
                if (f.open(QIODevice::ReadOnly))
                    code = f.readAll().trimmed();
                if (code.isEmpty() && waited->elapsed() < 15000)
                    return;
                poll->stop();
                poll->deleteLater();
                done(code.isEmpty() || code == "0");
            });
            poll->start(100);
            return;
        }
    }
#endif
    done(openUrl(url));
}

void QtDialogs::setWaitCursor(bool on) {
    if (on == m_waiting)
        return;
    m_waiting = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

// The box of a stoppable job: made at once, shown only when the job outlasts a moment.
struct QtDialogs::Stoppable {
    QProgressDialog box;
    QElapsedTimer started, lastLook;
    bool stopped = false;
    Stoppable(const QString &label, QWidget *parent)
        : box(label, QStringLiteral("取消"), 0, 0, parent) {
        box.setWindowTitle(QStringLiteral("Gridvane"));
        box.setWindowModality(Qt::ApplicationModal);
        box.setMinimumDuration(0);
        box.setAutoClose(false);
        box.setAutoReset(false);
        box.hide();
        started.start();
        lastLook.start();
    }
};

QtDialogs::QtDialogs(QWidget *parent) : m_parent(parent) {}
QtDialogs::~QtDialogs() = default;

void QtDialogs::beginStoppable(const QString &label) {
    m_stoppable = std::make_unique<Stoppable>(label, m_parent);
}

bool QtDialogs::stopRequested() {
    Stoppable *s = m_stoppable.get();
    if (!s || s->stopped)
        return s && s->stopped;
    // The events are looked at a few times a second at most: the job asks far more often.
    if (s->lastLook.elapsed() < 50)
        return false;
    s->lastLook.restart();
    if (!s->box.isVisible() && s->started.elapsed() >= 400) {
        s->box.show();
        centreOnWindow(&s->box, m_parent);
    }
    // Until the box is up (and modal), no input reaches the window: a second 计算 cannot start
    // while the first runs.
    QCoreApplication::processEvents(s->box.isVisible() ? QEventLoop::AllEvents
                                                       : QEventLoop::ExcludeUserInputEvents);
    s->stopped = s->box.wasCanceled();
    return s->stopped;
}

void QtDialogs::endStoppable() {
    m_stoppable.reset();
}

} // namespace gridvane
