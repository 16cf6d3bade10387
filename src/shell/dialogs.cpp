#include "shell/dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace gridvane {

QString sheetFileFilter() {
    // "图号文件(*.TXT)|*.txt|全部文档(*.*)|*.*" in Qt's notation.
    return QStringLiteral("图号文件(*.TXT) (*.txt *.TXT);;全部文档(*.*) (*)");
}

Answer QtDialogs::message(const Message &msg) {
    QMessageBox box(m_parent);
    QAbstractButton *tryAgain = nullptr, *cont = nullptr;
    prepareMessageBox(box, msg, tryAgain, cont);
    int r = box.exec();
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
                       QAbstractButton *&cont) {
    box.setWindowTitle(QString::fromStdString(msg.shownTitle()));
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
}

QString QtDialogs::saveFileName(const QString &proposed, const QString &filter) {
    // Asking before replacing an existing file is the dialog's default.
    // The filter list shows its descriptions alone ("图号文件(*.TXT)"), not Qt's patterns too.
    return QFileDialog::getSaveFileName(m_parent, QStringLiteral("保存"), proposed, filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

QString QtDialogs::openFileName(const QString &proposed, const QString &filter) {
    return QFileDialog::getOpenFileName(m_parent, QStringLiteral("打开图号文件"), proposed, filter,
                                        nullptr,
                                        QFileDialog::ReadOnly | QFileDialog::HideNameFilterDetails);
}

bool QtDialogs::openUrl(const QUrl &url) {
    return QDesktopServices::openUrl(url);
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

} // namespace gridvane
