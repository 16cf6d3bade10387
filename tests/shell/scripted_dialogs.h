// The dialogs of the window for tests: every message is recorded and answered from a queue;
// an unexpected message or dialog fails the running test instead of waiting for a person.
#pragma once

#include "shell/dialogs.h"

#include <QStringList>
#include <QTest>
#include <deque>
#include <vector>

namespace gridvane::testing {

class ScriptedDialogs : public Dialogs {
public:
    std::vector<Message> messages;
    std::deque<Answer> answers;
    std::deque<QString> saveNames, openNames;
    QStringList openedUrls;
    int waitCursorOn = 0;

    Answer message(const Message &msg) override {
        messages.push_back(msg);
        if (msg.buttons == MessageButtons::Ok)
            return Answer::Ok;
        if (answers.empty()) {
            QTest::qFail(("unexpected question: " + msg.text).c_str(), __FILE__, __LINE__);
            return Answer::Cancel;
        }
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Boxes of a run (with 全部忽略): recorded with the rest; ignoreAllAt is the number of the
    // one (from 1) whose 全部忽略 is pressed, 0 for none.
    int ofMany = 0;
    int ignoreAllAt = 0;
    Answer messageOfMany(const Message &msg) override {
        messages.push_back(msg);
        return ++ofMany == ignoreAllAt ? Answer::IgnoreAll : Answer::Ok;
    }
    QString saveFileName(const QString &proposed, const QString &) override {
        lastProposed = proposed;
        if (saveNames.empty()) {
            QTest::qFail("unexpected save dialog", __FILE__, __LINE__);
            return QString();
        }
        QString n = saveNames.front();
        saveNames.pop_front();
        return n;
    }
    QString openFileName(const QString &proposed, const QString &) override {
        lastProposed = proposed;
        if (openNames.empty()) {
            QTest::qFail("unexpected open dialog", __FILE__, __LINE__);
            return QString();
        }
        QString n = openNames.front();
        openNames.pop_front();
        return n;
    }
    bool openUrl(const QUrl &url) override {
        openedUrls.append(url.toString());
        return desktopOpens;
    }
    bool desktopOpens = true; // false: as on a desktop with no program for the document
    void setWaitCursor(bool on) override { waitCursorOn += on ? 1 : -1; }
    // A stoppable job: its label, how often it asked, and the question (from 1) at which 取消
    // is pressed (0: never).
    QString stoppableLabel;
    int stopQuestions = 0, stopAt = 0, stoppablesOpen = 0;
    void beginStoppable(const QString &label) override {
        stoppableLabel = label;
        ++stoppablesOpen;
    }
    bool stopRequested() override { return ++stopQuestions >= stopAt && stopAt > 0; }
    void endStoppable() override { --stoppablesOpen; }

    QString lastProposed;
};

} // namespace gridvane::testing
