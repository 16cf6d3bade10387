// The five input controls, driven as a user drives them.
#include "shell/controls/check_box.h"
#include "shell/controls/combo.h"
#include "shell/controls/option_button.h"
#include "shell/controls/progress_bar.h"
#include "shell/controls/text_input.h"
#include "shell/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <optional>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

using namespace gridvane;

class ControlsTest : public QObject {
    Q_OBJECT
private slots:
    // Typing goes through editBox(), the inner edit widget, while text() and changed belong to the
    // TextInput. changed fires once per typed character and once for setText, so a value set by
    // the program is reported just as typing is.
    void textInputTakesEveryCharacterAndReportsChanges() {
        TextInput t;
        t.resize(120, 22);
        t.show();
        QSignalSpy changed(&t, &TextInput::changed);
        QTest::keyClicks(t.editBox(), QStringLiteral("11x6"));
        QCOMPARE(t.text(), QStringLiteral("11x6"));
        QCOMPARE(changed.count(), 4);
        t.setText(QStringLiteral("24 54 41.924"));
        QCOMPARE(changed.count(), 5);
        // A one-line value: Enter inserts nothing, a pasted line break is dropped where it stands.
        QTest::keyClick(t.editBox(), Qt::Key_Return);
        // Return and the keypad Enter are separate key codes, so both are tried, and the text must
        // come out unchanged.
        QTest::keyClick(t.editBox(), Qt::Key_Enter);
        QCOMPARE(t.text(), QStringLiteral("24 54 41.924"));
        // Worked case: the clipboard holds 1, CR LF, 2, LF. With the cursor at the start, the line
        // breaks are dropped and only "12" goes in ahead of the old text. That gives "1224 54
        // 41.924", with the cursor just after the two kept characters, at 2.
        QGuiApplication::clipboard()->setText(QStringLiteral("1\r\n2\n"));
        // Places the insertion point at the start so the expected result does not depend on where
        // setText left the cursor.
        t.editBox()->moveCursor(QTextCursor::Start);
        t.editBox()->paste();
        QCOMPARE(t.text(), QStringLiteral("1224 54 41.924"));
        QCOMPARE(t.editBox()->textCursor().position(), 2);
        // The text is reset before locking so the locked check starts from a known value. A locked
        // input drops typed keys, which is checked only by the missing 'z'.
        t.setText(QStringLiteral("24 54 41.924"));
        t.setLocked(true);
        QTest::keyClicks(t.editBox(), QStringLiteral("z"));
        QVERIFY(!t.text().contains(QLatin1Char('z')));
    }

    // focusGained and focusLost are signals of the TextInput, although keyboard focus sits in its
    // editBox, as the first wait shows. Focus only moves inside the active window, hence the wait
    // for activation, and the QTRY forms because focus changes arrive through the event loop.
    void textInputFocusNotifications() {
        QWidget w;
        auto *a = new TextInput(&w);
        auto *b = new TextInput(&w);
        b->move(0, 40);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        b->setFocus();
        QTRY_VERIFY(b->editBox()->hasFocus());
        // The spies start after b holds focus, so the activation and the first setFocus do not
        // count; a then gains focus once and loses it once.
        QSignalSpy gained(a, &TextInput::focusGained), lost(a, &TextInput::focusLost);
        a->setFocus();
        QTRY_COMPARE(gained.count(), 1);
        b->setFocus();
        QTRY_COMPARE(lost.count(), 1);
    }

    // CheckBox holds 0, 1 or 2, with 2 the greyed state. setValue(2) emits no clicked, while each
    // toggle from the mouse or from Space does. That is why the count reaches 3 after three mouse
    // clicks and 4 after the first Space.
    void checkBoxClicksToggleAndProgramSetsQuietly() {
        CheckBox c(QStringLiteral("显示比例尺"));
        c.resize(120, 20);
        c.show();
        QSignalSpy clicked(&c, &CheckBox::clicked);
        c.setValue(2);
        QCOMPARE(clicked.count(), 0);
        // (5, 10) lands on the box itself and (60, 10) on the caption, and both toggle.
        QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(c.value(), 1); // greyed becomes ticked, not clear
        QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(60, 10)); // on the caption
        QCOMPARE(c.value(), 0);
        QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(60, 10));
        QCOMPARE(c.value(), 1);
        QCOMPARE(clicked.count(), 3);
        // Reached by Tab, Space toggles it as a click does.
        QCOMPARE(c.focusPolicy(), Qt::TabFocus);
        QTest::keyClick(&c, Qt::Key_Space);
        QCOMPARE(c.value(), 0);
        QCOMPARE(clicked.count(), 4);
        c.setEnabled(false);
        QTest::keyClick(&c, Qt::Key_Space);
        QCOMPARE(c.value(), 0);
        c.setEnabled(true);
        // Enabled again, Space takes the value from 0 to 1; the mouse click after disabling must
        // leave that 1 alone.
        QTest::keyClick(&c, Qt::Key_Space);
        c.setEnabled(false);
        QTest::mouseClick(&c, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(c.value(), 1);
    }

    // Enter and Leave are sent straight to the widget instead of moving the real pointer, so the
    // result does not depend on where the desktop's cursor is. One Leave after an Enter gives
    // exactly one pointerLeft.
    void checkBoxReportsThePointerLeaving() {
        CheckBox c(QStringLiteral("显示空行"));
        c.resize(120, 20);
        c.show();
        QSignalSpy left(&c, &CheckBox::pointerLeft);
        // Local, scene and global positions are all (5, 5), a point inside the 120 by 20 box.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(&c, &enter);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&c, &leave);
        QCOMPARE(left.count(), 1);
    }

    // A click selects its option and clears the others only among siblings of the same parent that
    // share the Group flag. g has Group set and elsewhere has another parent, so both keep the
    // value set here. setValue, by contrast, clears nothing and sends nothing, which is how a and
    // b end up selected together.
    void optionGroupsByContainerAndGroup() {
        QWidget frame, other;
        auto *a = new OptionButton(QStringLiteral("A"), &frame);
        auto *b = new OptionButton(QStringLiteral("B"), &frame);
        auto *c = new OptionButton(QStringLiteral("C"), &frame);
        auto *g = new OptionButton(QStringLiteral("G"), &frame);
        auto *elsewhere = new OptionButton(QStringLiteral("E"), &other);
        g->setGroup(true);
        // Only frame's four buttons are sized and stacked 20 px apart, so none overlaps another.
        for (OptionButton *o : {a, b, c, g})
            o->resize(80, 20);
        b->move(0, 20);
        c->move(0, 40);
        g->move(0, 60);
        frame.show();
        // Both are selected before any click in frame, so the closing checks can show that a click
        // on c left them alone.
        elsewhere->setValue(true);
        g->setValue(true);
        // Set from the program: both stay selected, nothing is sent.
        QSignalSpy aClicked(a, &OptionButton::clicked), bClicked(b, &OptionButton::clicked);
        a->setValue(true);
        b->setValue(true);
        QCOMPARE(aClicked.count() + bClicked.count(), 0);
        QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(aClicked.count(), 0); // already selected: nothing changes
        QVERIFY(a->value() && b->value());
        // Clicking the unselected c clears both a and b at once, not just one of them.
        QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(5, 10));
        QVERIFY(!a->value() && !b->value() && c->value());
        QVERIFY(g->value());         // another Group value
        QVERIFY(elsewhere->value()); // another container
    }

    // Space is a two-step action. The press already emits clicked (count 1) but leaves b
    // unselected. The release emits clicked again (count 2) and only then selects b and clears a.
    void optionSpaceKeyGivesTwoClicks() {
        QWidget frame;
        auto *a = new OptionButton(QStringLiteral("A"), &frame);
        auto *b = new OptionButton(QStringLiteral("B"), &frame);
        b->move(0, 20);
        a->setValue(true);
        frame.show();
        QSignalSpy clicks(b, &OptionButton::clicked);
        QTest::keyPress(b, Qt::Key_Space);
        QCOMPARE(clicks.count(), 1);
        QVERIFY(!b->value());
        QTest::keyRelease(b, Qt::Key_Space);
        QCOMPARE(clicks.count(), 2);
        QVERIFY(b->value() && !a->value());
    }

    // Walks Combo's list API. Each AddItem appends and makes the new entry current, so after eight
    // adds the index is 7, the shown text is the last entry and changed has fired eight times. The
    // empty text adds no entry and sends no signal.
    void comboAddItemListIndexAndClear() {
        Combo c;
        c.setLocked(true);
        QSignalSpy changed(&c, &Combo::changed);
        const QStringList items = {QStringLiteral("1：5,000"),   QStringLiteral("1：10,000"),
                                   QStringLiteral("1：25,000"),  QStringLiteral("1：50,000"),
                                   QStringLiteral("1：100,000"), QStringLiteral("1：250,000"),
                                   QStringLiteral("1：500,000"), QStringLiteral("1：1,000,000")};
        for (const QString &s : items)
            c.AddItem(s);
        c.AddItem(QString()); // an empty text adds nothing
        QCOMPARE(c.listCount(), 8);
        QCOMPARE(c.listIndex(), 7);
        QCOMPARE(c.text(), QStringLiteral("1：1,000,000"));
        QCOMPARE(changed.count(), 8);
        // 12 is past the last index, 7: the call is ignored, leaving index and signal count as
        // they were.
        c.setListIndex(12);
        QCOMPARE(c.listIndex(), 7);
        QCOMPARE(changed.count(), 8);
        c.setListIndex(3);
        QCOMPARE(c.text(), QStringLiteral("1：50,000"));
        // -1 deselects, yet the box keeps showing the last chosen text; Clear below empties the
        // list and keeps that text too.
        c.setListIndex(-1);
        QCOMPARE(c.listIndex(), -1);
        QCOMPARE(c.text(), QStringLiteral("1：50,000"));
        c.Clear();
        QCOMPARE(c.listCount(), 0);
        QCOMPARE(c.text(), QStringLiteral("1：50,000"));
        QSignalSpy clicked(&c, &Combo::clicked);
        c.setLocked(false);
        c.resize(140, 22);
        c.show();
        QTest::mouseClick(c.textBox(), Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // The list is plain: no entry carries a check box, the current one is highlighted.
        for (const QString &s : items)
            c.AddItem(s);
        // The list is filled again after Clear so fillList has eight entries to copy, with index 2
        // current.
        c.setListIndex(2);
        QMenu menu;
        c.fillList(menu);
        QCOMPARE(menu.actions().size(), 8);
        for (QAction *a : menu.actions())
            QVERIFY(!a->isCheckable());
        QCOMPARE(menu.activeAction(), menu.actions().at(2));
    }

    // The window stands at (200, 150) and the combo at (70, 40) with height 24. The list is
    // therefore expected at window point (70, 64), the combo's lower-left corner, mapped to global
    // coordinates.
    void comboFromTheKeyboard() {
        QWidget window;
        window.move(200, 150);
        auto *c = new Combo(&window);
        c->setLocked(true);
        c->setGeometry(70, 40, 140, 24);
        for (const char *s : {"1：5,000", "1：10,000", "1：25,000", "1：50,000", "1：100,000",
                              "1：250,000", "1：500,000", "1：1,000,000"})
            c->AddItem(QString::fromUtf8(s));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        c->setFocus();
        QSignalSpy changed(c, &Combo::changed);
        QTest::keyClick(c->textBox(), Qt::Key_Up);
        QCOMPARE(c->listIndex(), 6);
        QCOMPARE(c->text(), QStringLiteral("1：500,000"));
        QCOMPARE(changed.count(), 1); // as a choice from the list reports it
        // The first Down returns to 7 and sends changed. The second has nowhere to go, so it sends
        // nothing and the count stays 2.
        QTest::keyClick(c->textBox(), Qt::Key_Down);
        QTest::keyClick(c->textBox(), Qt::Key_Down); // the last entry stays the last
        QCOMPARE(c->listIndex(), 7);
        QCOMPARE(changed.count(), 2);
        // Type-ahead: the digits of the scale, with or without its comma.
        struct Typed {
            // The keys typed and the list index they must select.
            const char *keys;
            int index;
        };
        // Expected picks: "5" gives index 0, "25" index 2, "100,000" index 4, and "250000", typed
        // without the comma, index 5.
        for (Typed t : {Typed{"5", 0}, Typed{"25", 2}, Typed{"100,000", 4}, Typed{"250000", 5}}) {
            // The 1.1 s pause separates the searches, so each string is matched from its first key
            // instead of extending the previous one.
            QTest::qWait(1100); // a new search
            QTest::keyClicks(c->textBox(), QString::fromUtf8(t.keys));
            QCOMPARE(c->listIndex(), t.index);
        }
        QCOMPARE(c->text(), QStringLiteral("1：250,000")); // nothing typed into the box itself

        // Alt+Down and F4 open the list under the box, where the window stands.
        for (auto key : {std::pair{Qt::Key_Down, Qt::AltModifier},
                         std::pair{Qt::Key_F4, Qt::NoModifier}}) {
            // Both stay null unless the popup appears, so the isNull check below catches a list
            // that never opened.
            QPoint at, under;
            // The zero timer fires inside the event loop that the open list runs, since the
            // keyClick below is expected to come back only once the list is closed. The lambda
            // records where the popup stands, then closes it by picking an entry.
            QTimer::singleShot(0, [&] {
                QWidget *popup = QApplication::activePopupWidget();
                if (popup) {
                    at = popup->geometry().topLeft();
                    under = c->mapToGlobal(QPoint(0, c->height()));
                    // Down once and Enter: the entry below the chosen one.
                    QTest::keyClick(popup, Qt::Key_Down);
                    QTest::keyClick(popup, Qt::Key_Return);
                }
            });
            // The first pass starts at 5 and must end at 6; the second starts at 6 and ends at 7.
            const int before = c->listIndex();
            QTest::keyClick(c->textBox(), key.first, key.second);
            QVERIFY(!at.isNull());
            QCOMPARE(at, under);
            QCOMPARE(under, window.mapToGlobal(QPoint(70, 64)));
            QCOMPARE(c->listIndex(), before + 1);
        }
    }

    // Each case shows a box from QtDialogs over a 617 by 425 window and answers it from a zero
    // timer running inside the box's modal loop. The checks then demand centring on the window, a
    // width at least 120 px beyond the bold title, the extra button only for messageOfMany, and
    // the answer matching the button pressed.
    void messageBoxesOnTheWindowWideEnoughForTheirTitle() {
        QWidget window;
        window.setGeometry(300, 200, 617, 425);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QtDialogs dialogs(&window);
        struct Case {
            Message msg;
            bool ofMany;
        };
        const Case cases[] = {
            {Message{"请输入图号！", "图号错误", MessageIcon::None, MessageButtons::Ok}, false},
            {Message{"主程序已经启动！", "Gridvane", MessageIcon::None, MessageButtons::Ok}, false},
            {Message{"图号错误：X", "图号错误", MessageIcon::Exclamation, MessageButtons::Ok}, true},
        };
        for (const Case &k : cases) {
            // Only the ofMany case is answered both ways, so the three cases give four runs.
            for (bool pressIgnoreAll : {false, true}) {
                if (pressIgnoreAll && !k.ofMany)
                    continue;
                QRect box;
                int titleWidth = 0;
                QStringList buttons;
                QTimer::singleShot(0, [&] {
                    auto *m = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    if (!m)
                        return;
                    box = m->frameGeometry();
                    QFont bold = m->font();
                    bold.setBold(true);
                    // The title is measured in the box's own font made bold, which is the width
                    // the checks compare against.
                    titleWidth = QFontMetrics(bold).horizontalAdvance(m->windowTitle());
                    QAbstractButton *press = nullptr;
                    for (QAbstractButton *b : m->buttons()) {
                        buttons << b->text();
                        if (b->text() == (pressIgnoreAll ? QStringLiteral("全部忽略")
                                                         : QStringLiteral("确定")))
                            press = b;
                    }
                    // Falls back to reject when the expected caption is not among the buttons, so
                    // the blocking call still returns and the comparisons report the mismatch.
                    if (press)
                        press->click();
                    else
                        m->reject();
                });
                // Blocks until the timer's lambda has pressed a button.
                const Answer a = k.ofMany ? dialogs.messageOfMany(k.msg) : dialogs.message(k.msg);
                QVERIFY(box.isValid());
                // Centred, to a pixel's rounding.
                QVERIFY((box.center() - window.frameGeometry().center()).manhattanLength() <= 2);
                // QVERIFY2 prints the measured width when the box is too narrow.
                QVERIFY2(box.width() >= titleWidth + 120, qPrintable(QString::number(box.width())));
                QCOMPARE(buttons.contains(QStringLiteral("全部忽略")), k.ofMany);
                QCOMPARE(a, pressIgnoreAll ? Answer::IgnoreAll : Answer::Ok);
            }
        }
    }

    // The temporary folder is put first on PATH so its xdg-open script is the one found. Each pass
    // rewrites the script to exit with the given code. openUrlThen must then report false for 3
    // and true for 0 through its callback.
    void aFailingDesktopOpenerIsReported() {
        // xdg-open is there but finds no program (exit 3), or opens it (exit 0).
        QTemporaryDir bin;
        const QString opener = bin.path() + QStringLiteral("/xdg-open");
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
        QWidget window;
        QtDialogs dialogs(&window);
        for (int code : {3, 0}) {
            QFile script(opener);
            QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
            script.write("#!/bin/sh\nexit " + QByteArray::number(code) + "\n");
            script.close();
            // Owner execute permission lets the script be run when found through PATH.
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            // Empty until the callback runs, so a result that never comes is told apart from
            // false. QTRY waits because the answer arrives later, from the event loop.
            std::optional<bool> opened;
            // The file name holds a space and need not exist, since the script never looks at its
            // argument.
            dialogs.openUrlThen(QUrl::fromLocalFile(bin.path() + QStringLiteral("/a b.html")),
                                [&opened](bool ok) { opened = ok; });
            QTRY_VERIFY(opened.has_value());
            QCOMPARE(*opened, code == 0);
        }
        // PATH is put back for the cases that follow.
        qputenv("PATH", path);
    }

    // prepareMessageBox fills the box and hands back the try-again and continue buttons through
    // the two references, while cancel is found as the escape button. Their global x positions
    // must increase in that order.
    void cancelTryAgainContinueInThatOrder() {
        QMessageBox box;
        QAbstractButton *tryAgain = nullptr, *cont = nullptr;
        prepareMessageBox(box,
                          Message{"没有发现文件", "重要提示：", MessageIcon::Question,
                                  MessageButtons::CancelTryAgainContinue},
                          tryAgain, cont);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QAbstractButton *cancel = box.escapeButton();
        QVERIFY(cancel && tryAgain && cont);
        QCOMPARE(cancel->text(), QStringLiteral("取消"));
        // Global coordinates let the buttons be compared even if they sit in different parent
        // widgets.
        const auto x = [](QAbstractButton *b) { return b->mapToGlobal(QPoint(0, 0)).x(); };
        QVERIFY(x(cancel) < x(tryAgain));
        QVERIFY(x(tryAgain) < x(cont));
    }

    // Two ranges are checked. From 1 to 400, the results 51 and 100 are fixed here. From 0 to 8,
    // values 1 and 3 fall exactly halfway between whole percentages, so only the rounding mode
    // decides the result.
    void progressBarPercentage() {
        ProgressBar p;
        p.setMin(1);
        p.setMax(400);
        p.setValue(200);
        QCOMPARE(p.percentage(), 51);
        p.setValue(400);
        QCOMPARE(p.percentage(), 100); // 101 % is drawn full
        p.setMin(0);
        p.setMax(8);
        p.setValue(1);
        QCOMPARE(p.percentage(), 12); // 12.5 rounds to the even 12
        p.setValue(3);
        QCOMPARE(p.percentage(), 38); // 37.5 rounds to the even 38
    }
};

QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
