// The main window started in a temporary program folder with a real settings file and scripted
// dialogs.
#include "shell/controls/check_box.h"
#include "shell/controls/combo.h"
#include "shell/controls/option_button.h"
#include "shell/controls/text_input.h"
#include "shell/main_window.h"
#include "shell/qt_test_util.h"
#include "shell/result_saver.h"
#include "shell/scripted_dialogs.h"
#include "support/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace gridvane;
using gridvane::testing::gbk;
using gridvane::testing::readAll;
using gridvane::testing::ScriptedDialogs;
using gridvane::testing::writeAll;

namespace {

// Reads the file with text::TextReader one line at a time. A true result from open() is taken as
// failure and yields an empty vector. Lines come back without their line ends, as the comparisons
// with bare literals need.
std::vector<std::string> gbkLines(const QString &path) {
    text::TextReader r;
    std::vector<std::string> lines;
    if (r.open(path.toStdString()))
        return lines;
    std::string l;
    while (r.next(l))
        lines.push_back(l);
    return lines;
}

// st starts zeroed, so a failed stat gives inode 0. Comparing inodes tells a file left in place
// from one replaced by another of the same name.
ino_t inodeOf(const QString &path) {
    struct stat st {};
    stat(path.toLocal8Bit().constData(), &st);
    return st.st_ino;
}

// A program folder, its settings file and a window on them.
struct Fixture {
    // The program folder; QTemporaryDir removes it, settings file included, when the fixture goes.
    QTemporaryDir dir;
    // Records shown messages and opened URLs and hands out scripted file names, which the tests
    // fill in and read back.
    ScriptedDialogs dialogs;
    // Built by make(), not here, so a test can write the settings file first.
    std::unique_ptr<MainWindow> window;
    // Controls standing in for the point page's, bound to the settings mechanism.
    TextInput *lon = nullptr, *lat = nullptr;
    // Created only by make(true). Each is a child of a page frame, so Qt deletes it with the
    // window.
    OptionButton *pair = nullptr, *onlyNew = nullptr, *onlyOld = nullptr;
    CheckBox *scaleLines = nullptr, *blankLines = nullptr;
    Combo *list = nullptr;

    QString ini() const { return dir.path() + QStringLiteral("/Gridvane.ini"); }

    // Creates the window over dir. With withPointPage true, it also adds text, option and check
    // controls to frame 1 and a combo to frame 2, and gives them their start values. It then
    // registers the PointMap and RegionMaps keys that bind those controls to the settings file, so
    // loading and saving go through them.
    MainWindow &make(bool withPointPage = false) {
        window = std::make_unique<MainWindow>(gridvane::testing::optionsFor(dir.path(), &dialogs));
        if (withPointPage) {
            QWidget *f = window->frame(1);
            lon = new TextInput(f);
            lat = new TextInput(f);
            pair = new OptionButton(QStringLiteral("输出新、旧对比图号"), f);
            onlyNew = new OptionButton(QStringLiteral("输出新图号"), f);
            onlyOld = new OptionButton(QStringLiteral("输出旧图号"), f);
            scaleLines = new CheckBox(QStringLiteral("显示比例尺"), f);
            blankLines = new CheckBox(QStringLiteral("显示空行"), f);
            list = new Combo(window->frame(2));
            pair->setValue(true);
            scaleLines->setValue(1);
            blankLines->setValue(1);
            // The hook fills the combo with eight entries, a to h, so list indexes run from 0 to
            // 7.
            window->hooks().fillLists.push_back([this] {
                for (const char *s : {"a", "b", "c", "d", "e", "f", "g", "h"})
                    list->AddItem(QString::fromUtf8(s));
            });
            PageSettings point{kPointPage, "PointMap", {}};
            SettingKey l = textKey("经度L", lon, true);
            l.lineReader = true;
            point.keys = {l,
                          textKey("纬度B", lat, true),
                          optionKey("对比", pair),
                          optionKey("新", onlyNew),
                          optionKey("旧", onlyOld),
                          checkKey("显示比例尺", scaleLines),
                          checkKey("显示空行", blankLines)};
            window->addPageSettings(point);
            window->addPageSettings(
                PageSettings{kRegionPage, "RegionMaps", {listKey("比例尺", list)}});
        }
        return *window;
    }
};

} // namespace

// Each case builds its own Fixture, so every window starts in a fresh temporary program folder
// with its own settings file.
class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // With no settings file, startUp writes the full default file: 53 lines in GBK with CR LF
    // ends, InstallDir set to the program folder and SelectCard 1. It also leaves the window at
    // 617 by 425, frameless and on top, on page 1, with nine tabs and no message or URL.
    void firstStartWritesThe53LineDefaultFile() {
        Fixture fx;
        QVERIFY(fx.make().startUp());
        const std::vector<std::string> expected = {"----------公用参数设置-----------",
                                                   "[GridvaneProfessional]",
                                                   "Ver=1.30",
                                                   "InstallDir=" + fx.dir.path().toStdString(),
                                                   "WNL_Add= 0",
                                                   "WindowsState=On",
                                                   "CurrentWindows=PointMap",
                                                   "SelectCard=1",
                                                   "",
                                                   "----------计算点所在图幅-----------",
                                                   "[PointMap]",
                                                   "经度L=",
                                                   "纬度B=",
                                                   "对比=True",
                                                   "新=False",
                                                   "旧=False",
                                                   "显示比例尺=1",
                                                   "显示空行=1",
                                                   "",
                                                   "----------计算范围包含图幅-----------",
                                                   "[RegionMaps]",
                                                   "经度ld_L=",
                                                   "纬度ld_B=",
                                                   "经度ru_L=",
                                                   "纬度ru_B=",
                                                   "比例尺=4",
                                                   "输出新图号=True",
                                                   "输出旧图号=False",
                                                   "",
                                                   "----------计算图幅参数-----------",
                                                   "[MapsParameter]",
                                                   "图号=",
                                                   "参考椭球=15",
                                                   "长半径=6378140",
                                                   "扁率=3.35281317789691E-03",
                                                   "显示新图号=True",
                                                   "显示旧图号=False",
                                                   "",
                                                   "----------新旧图号换算-----------",
                                                   "[NewOldMap]",
                                                   "单图幅计算=True",
                                                   "批图幅计算=False",
                                                   "图号=",
                                                   "文件名=",
                                                   "输出单图号=True",
                                                   "输出新旧对比=False",
                                                   "",
                                                   "----------计算不同比例图幅相互包含-----------",
                                                   "[Map_BL_Map]",
                                                   "图号=",
                                                   "输出新图号=True",
                                                   "输出旧图号=False",
                                                   "比例尺=3"};
        QCOMPARE(gbkLines(fx.ini()), expected);
        QByteArray bytes = readAll(fx.ini());
        // 53 CR LF pairs and 53 line feeds in all mean every line, the last included, ends in CR
        // LF and none in a bare LF.
        QCOMPARE(bytes.count("\r\n"), 53);
        QCOMPARE(bytes.count('\n'), 53);
        // The header is looked for as GBK bytes, so the file must be written in GBK.
        QVERIFY(bytes.contains(gbk("公用参数设置")));
        QCOMPARE(fx.window->currentPage(), 1);
        QVERIFY(fx.window->frame(1)->isVisibleTo(fx.window.get()));
        // There is no maker's web page: start-up opens nothing.
        QVERIFY(fx.dialogs.openedUrls.isEmpty());
        QVERIFY(fx.dialogs.messages.empty());
        QCOMPARE(fx.window->size(), QSize(617, 425));
        QVERIFY(fx.window->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(fx.window->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(fx.window->tabStrip()->count(), 9);
        QCOMPARE(fx.window->tabStrip()->tabText(0), QStringLiteral("计算点所在图号"));
        QCOMPARE(fx.window->tabStrip()->tabText(7), QStringLiteral("关于"));
        QCOMPARE(fx.window->tabStrip()->tabText(8), QStringLiteral("测区分幅"));
        // Every caption whole in the strip's width.
        const QTabBar *tabs = fx.window->tabStrip();
        QVERIFY(tabs->tabRect(8).right() < tabs->width());
    }

    // Valid cards are 1 to 9. 4.5 is rounded to 4, and an empty value, text, 0 or 10 falls back to
    // page 1.
    void startsOnThePageOfSelectCard_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("page");
        QTest::newRow("5") << QByteArray("5") << 5;
        QTest::newRow("8") << QByteArray("8") << 8;
        QTest::newRow("4.5 rounds to 4") << QByteArray("4.5") << 4;
        QTest::newRow("empty") << QByteArray("") << 1;
        QTest::newRow("text") << QByteArray("abc") << 1;
        QTest::newRow("0") << QByteArray("0") << 1;
        QTest::newRow("9") << QByteArray("9") << 9;
        QTest::newRow("10") << QByteArray("10") << 1;
    }
    // The file holds just SelectCard and Ver. With Ver present the file is kept rather than
    // replaced by defaults, so SelectCard is still its second line (index 1) after startUp, now
    // holding the page actually chosen.
    void startsOnThePageOfSelectCard() {
        QFETCH(QByteArray, value);
        QFETCH(int, page);
        Fixture fx;
        writeAll(fx.ini(), "[GridvaneProfessional]\r\nSelectCard=" + value + "\r\nVer=1.30\r\n");
        QVERIFY(fx.make().startUp());
        QCOMPARE(fx.window->currentPage(), page);
        QVERIFY(gbkLines(fx.ini()).at(1) == "SelectCard=" + std::to_string(page));
    }

    // Tab index 2 is page 3, since pages count from 1. The click rewrites SelectCard, index 7 of
    // the default file, without waiting for close.
    void pageSwitchWritesSelectCardAtOnce() {
        Fixture fx;
        QVERIFY(fx.make().startUp());
        fx.window->show();
        QTabBar *tabs = fx.window->tabStrip();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(fx.window->currentPage(), 3);
        QVERIFY(gbkLines(fx.ini()).at(7) == "SelectCard=3");
        QVERIFY(fx.window->frame(3)->isVisible());
        QVERIFY(!fx.window->frame(1)->isVisible());
        // The tab of the page already shown writes nothing.
        const ino_t before = inodeOf(fx.ini());
        const QByteArray bytes = readAll(fx.ini());
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(inodeOf(fx.ini()), before);
        QCOMPARE(readAll(fx.ini()), bytes);
    }

    void closingTheWindowEndsTheProgram() {
        // The real path: the event loop runs, the close cross is clicked, the loop must end.
        Fixture fx;
        QVERIFY(fx.make().startUp());
        fx.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx.window.get()));
        auto *cross = fx.window->findChild<QToolButton *>(QStringLiteral("Image_ExitBig"));
        QVERIFY(cross);
        // The click is queued with the cross as context, so it happens inside exec() below. The
        // watchdog makes a loop that never ends return 99 after ten seconds instead of hanging the
        // run.
        QTimer::singleShot(0, cross, [cross] { QTest::mouseClick(cross, Qt::LeftButton); });
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        watchdog.start(10000);
        const int code = QCoreApplication::exec();
        watchdog.stop();
        // Closing gives 0; 99 would mean the watchdog ended the loop.
        QCOMPARE(code, 0);
        QVERIFY(!fx.window->isVisible());
        QVERIFY(QFileInfo(fx.ini()).size() > 0);
    }

    // The child exits and is reaped at once, so its pid names a process that is gone. Each lock
    // content must be taken over without a message: empty, arbitrary text, or a pid, name and host
    // record of that dead process on this host.
    void emptyOrOrphanedLocksAreTakenOver() {
        const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
        pid_t dead = fork();
        if (dead == 0)
            _exit(0);
        waitpid(dead, nullptr, 0);
        const QByteArray contents[] = {QByteArray(), QByteArray("garbage"),
                                       QByteArray::number(dead) + "\nGridvane\n" + host + "\n"};
        for (const QByteArray &content : contents) {
            Fixture fx;
            MainWindowOptions o = gridvane::testing::optionsFor(fx.dir.path(), &fx.dialogs);
            writeAll(o.lockPath, content);
            MainWindow w(o);
            QVERIFY2(w.startUp(), content.constData());
            QVERIFY(fx.dialogs.messages.empty());
            w.close();
        }
        // The default lock belongs to the numeric user, whatever USER says.
        const QByteArray user = qgetenv("USER");
        // With USER emptied, the default lock name must still carry getuid(); USER is set back
        // afterwards.
        qputenv("USER", "");
        QVERIFY(defaultLockPath().endsWith(QStringLiteral("/Gridvane-%1.lock").arg(getuid())));
        qputenv("USER", user);
    }

    void interruptedWritesAndDamagedFilesLoseNothing() {
        const QByteArray host = QSysInfo::machineHostName().toLocal8Bit();
        // A pid known to be dead, reaped as in the lock case, names the leftover temporary file of
        // a writer that is gone.
        pid_t dead = fork();
        if (dead == 0)
            _exit(0);
        waitpid(dead, nullptr, 0);
        {
            // A start killed before its defaults were written leaves SelectCard alone (37
            // bytes): the next start writes the defaults. A temporary file of a writer that is
            // gone is removed; one of a running writer is not.
            Fixture fx;
            writeAll(fx.ini(), "[GridvaneProfessional]\r\nSelectCard=\r\n");
            // 37 bytes: 24 for the section line and its CR LF, plus 13 for the empty SelectCard
            // line and its CR LF.
            QCOMPARE(QFileInfo(fx.ini()).size(), qint64(37));
            const QString stale = fx.ini() + QStringLiteral(".tmp%1").arg(dead);
            // Pid 1 is a running process, so this file counts as a live writer's.
            const QString live = fx.ini() + QStringLiteral(".tmp1");
            writeAll(stale, "half");
            writeAll(live, "busy");
            QVERIFY(fx.make().startUp());
            // 53 lines: the full default file replaced the fragment.
            QCOMPARE(gbkLines(fx.ini()).size(), size_t(53));
            QVERIFY(!QFileInfo::exists(stale));
            QVERIFY(QFileInfo::exists(live));
        }
        {
            // One line that is not text: every other setting is still read, and written back
            // with that line kept as it was.
            Fixture fx;
            writeAll(fx.ini(), gbk("[GridvaneProfessional]\r\nVer=1.30\r\n") +
                                   QByteArray("\xFF\xFE=\r\n") +
                                   gbk("[PointMap]\r\n经度L=116 12 37\r\n"));
            QVERIFY(fx.make(true).startUp());
            QCOMPARE(fx.lon->text(), QStringLiteral("116 12 37"));
            fx.lat->setText(QStringLiteral("24"));
            // Marks PointMap changed, as its page would, so close writes that section; the case
            // that closes an untouched window shows close writes nothing otherwise.
            fx.window->state().Changes(kPointPage) = 1;
            fx.window->close();
            const QByteArray after = readAll(fx.ini());
            // The bytes are searched raw, so the line must come back byte for byte.
            QVERIFY(after.contains("\xFF\xFE=\r\n"));
            QVERIFY(after.contains(gbk("纬度B=24\r\n")));
            QVERIFY(after.contains(gbk("经度L=116 12 37\r\n")));
        }
        {
            // A value GBK cannot hold is written in GB18030 and read back, the file stays usable.
            Fixture fx;
            QVERIFY(fx.make(true).startUp());
            fx.lon->setText(QStringLiteral("\u1E3F\uD55C"));
            fx.window->state().Changes(kPointPage) = 1;
            fx.window->close();
            // A second fixture reads a copy of the written bytes, so the value must survive a
            // fresh start and not just stay in the first window's memory.
            Fixture again;
            again.dir.setAutoRemove(true);
            writeAll(again.ini(), readAll(fx.ini()));
            QVERIFY(again.make(true).startUp());
            QCOMPARE(again.lon->text(), QStringLiteral("\u1E3F\uD55C"));
        }
    }

    void installedDataIsFoundBesideTheProgramsFolder() {
        QTemporaryDir root;
        const QString bin = root.path() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        // The build tree: everything beside the program.
        QCOMPARE(dataFolderFor(bin), bin);
        // Installed: bin/ beside share/gridvane/.
        QDir().mkpath(root.path() + QStringLiteral("/share/gridvane"));
        // The help file written is ten bytes, the size the help case below treats as present,
        // while nine bytes is not.
        writeAll(root.path() + QStringLiteral("/share/gridvane/GridvaneHelp.chm"), "0123456789");
        QCOMPARE(dataFolderFor(bin), root.path() + QStringLiteral("/share/gridvane"));
    }

    // The second window uses the first's options, lock path included. It must refuse to start with
    // one message of fixed text and title and no icon. It must also open no URL and leave the
    // first's settings file byte for byte as it was.
    void aSecondInstanceIsRefused() {
        Fixture first;
        QVERIFY(first.make().startUp());
        const QByteArray settings = readAll(first.ini());
        ScriptedDialogs secondDialogs;
        MainWindowOptions o = gridvane::testing::optionsFor(first.dir.path(), &secondDialogs);
        MainWindow second(o);
        QVERIFY(!second.startUp());
        QCOMPARE(secondDialogs.messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(secondDialogs.messages[0].text),
                 QStringLiteral("主程序已经启动！"));
        QCOMPARE(QString::fromStdString(secondDialogs.messages[0].shownTitle()),
                 QStringLiteral("Gridvane"));
        QCOMPARE(secondDialogs.messages[0].icon, MessageIcon::None);
        QVERIFY(secondDialogs.openedUrls.isEmpty()); // no further start-up step ran
        QCOMPARE(readAll(first.ini()), settings);
        // The running window, minimised, is brought back by the second start.
        first.window->show();
        first.window->showMinimized();
        QVERIFY(first.window->isMinimized());
        // Another refused start also acts as a request to the running window, which un-minimises;
        // the QTRY form waits for that to arrive through the event loop.
        MainWindow fourth(o);
        QVERIFY(!fourth.startUp());
        QTRY_VERIFY(!first.window->isMinimized());
        QVERIFY(first.window->isVisible());
        QCOMPARE(secondDialogs.messages.size(), size_t(2)); // the message stays
        // A request from another user is not heard.
        first.window->showMinimized();
        // Only root can switch the child to another uid, 65534 here, so this part is skipped
        // otherwise.
        if (::getuid() == 0) {
            const QByteArray socketPath =
                QFile::encodeName(first.dir.path() + QStringLiteral("/lock.socket"));
            // The forked child connects to the socket in the first window's folder as that other
            // user and sends the raise request. The parent waits for it and gives the first window
            // 300 ms to react, after which it must still be minimised.
            pid_t child = fork();
            if (child == 0) {
                if (::setuid(65534) != 0)
                    _exit(2);
                int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un addr{};
                addr.sun_family = AF_UNIX;
                std::strncpy(addr.sun_path, socketPath.constData(), sizeof addr.sun_path - 1);
                if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0)
                    (void)!::write(fd, "raise\n", 6);
                ::close(fd);
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            QTest::qWait(300);
            QVERIFY(first.window->isMinimized());
        }
        // Once the first has closed, a new start is allowed.
        first.window->close();
        ScriptedDialogs thirdDialogs;
        o.dialogs = &thirdDialogs;
        MainWindow third(o);
        QVERIFY(third.startUp());
    }

    // Tab index 4 is page 5. A double-click on its frame collapses the window to 617 by 38, hiding
    // the main frame and showing the small header and cross. A double-click on that header
    // restores 617 by 425 on the same page.
    void collapseAndExpand() {
        Fixture fx;
        QVERIFY(fx.make().startUp());
        fx.window->show();
        fx.window->tabStrip()->setCurrentIndex(4);
        auto *main = fx.window->findChild<QWidget *>(QStringLiteral("Frame_Main"));
        auto *head2 = fx.window->findChild<QWidget *>(QStringLiteral("Image_Head2"));
        auto *exit = fx.window->findChild<QWidget *>(QStringLiteral("Image_Exit"));
        QTest::mouseDClick(fx.window->frame(5), Qt::LeftButton);
        QVERIFY(fx.window->isCollapsed());
        QCOMPARE(fx.window->size(), QSize(617, 38));
        QVERIFY(!main->isVisible());
        QVERIFY(head2->isVisible());
        QVERIFY(exit->isVisible());
        QTest::mouseDClick(head2, Qt::LeftButton);
        QVERIFY(!fx.window->isCollapsed());
        QCOMPARE(fx.window->size(), QSize(617, 425));
        QCOMPARE(fx.window->currentPage(), 5);
        QVERIFY(main->isVisible());
        // Over the full window only the one cross is there: no empty second button above it.
        QVERIFY(!exit->isVisible());
    }

    void aPressOnTheStripMovesTheWindowOnlyOnceTheMouseTravels() {
        // A press alone must not start the move: a window system that moves the window takes
        // the following clicks, and a double-click would never arrive.
        Fixture fx;
        QVERIFY(fx.make().startUp());
        fx.window->move(100, 100);
        fx.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(fx.window.get()));
        auto *head = fx.window->findChild<QWidget *>(QStringLiteral("Image_Head"));
        auto *head2 = fx.window->findChild<QWidget *>(QStringLiteral("Image_Head2"));
        // Builds a mouse event at a widget-local point with its matching global point and sends it
        // straight to the widget, so no real pointer or window system is involved. held gives the
        // buttons down during the event.
        auto send = [](QWidget *w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
            QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        };
        const QPoint origin = fx.window->pos();
        send(head, QEvent::MouseButtonPress, {200, 10}, Qt::LeftButton);
        send(head, QEvent::MouseMove, {202, 11}, Qt::LeftButton); // a tremble, not a move
        QCOMPARE(fx.window->pos(), origin);
        send(head, QEvent::MouseButtonRelease, {202, 11}, Qt::NoButton);
        QCOMPARE(fx.window->pos(), origin);
        // Double-clicks collapse and expand, as often as they come.
        for (int i = 0; i < 3; ++i) {
            QTest::mouseDClick(head, Qt::LeftButton, {}, QPoint(200, 10));
            QVERIFY(fx.window->isCollapsed());
            QTest::mouseDClick(head2, Qt::LeftButton, {}, QPoint(200, 10));
            QVERIFY(!fx.window->isCollapsed());
        }
        QCOMPARE(fx.window->pos(), origin);
        // Held and moved on: the window follows, from where it was pressed.
        send(head, QEvent::MouseButtonPress, {200, 10}, Qt::LeftButton);
        send(head, QEvent::MouseMove, {230, 30}, Qt::LeftButton);
        send(head, QEvent::MouseButtonRelease, {230, 30}, Qt::NoButton);
        // Worked: pressed at (200, 10) and moved to (230, 30), so the window moves by (30, 20).
        QCOMPARE(fx.window->pos(), origin + QPoint(30, 20));
    }

    // The file is compared byte for byte with what startUp left.
    void closingAfterStartUpWritesNoPageSection() {
        Fixture fx;
        QVERIFY(fx.make(true).startUp());
        const QByteArray bytes = readAll(fx.ini());
        fx.window->close();
        QCOMPARE(readAll(fx.ini()), bytes);
    }

    // The first fixture only makes a settings file with the pages' keys. The second starts from a
    // copy, sets lat with blanks around it and marks the page changed. After close every line is
    // the same except 纬度B, written with its outer blanks trimmed, although reading keeps leading
    // blanks, as the load case shows.
    void changedPageRewritesOnlyItsSection() {
        Fixture fx;
        QVERIFY(fx.make(true).startUp());
        fx.window->close();
        const std::vector<std::string> before = gbkLines(fx.ini());
        Fixture again;
        writeAll(again.ini(), readAll(fx.ini()));
        QVERIFY(again.make(true).startUp());
        again.lat->setText(QStringLiteral("  24 54 41.924 "));
        again.window->state().Changes(kPointPage) = 1; // the page marks itself changed
        again.window->close();
        std::vector<std::string> after = gbkLines(again.ini());
        QCOMPARE(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            if (before[i] == "纬度B=")
                QCOMPARE(after[i], std::string("纬度B=24 54 41.924"));
            else
                QCOMPARE(after[i], before[i]);
        }
    }

    // Worked load: leading blanks in a text value are kept, and "yes" is not a truth value, so
    // that option keeps its start value. TRUE and -1 both read as true and, being set rather than
    // clicked, leave both options selected. 2 is kept as a check value, and x leaves the start
    // value 1. AddItem already made list index 7 current, so the out-of-range 12 changes nothing.
    void settingsAreLoadedIntoTheControls() {
        Fixture fx;
        writeAll(fx.ini(),
                 gbk("[PointMap]\r\n经度L=  116 12 37\r\n对比=yes\r\n新=TRUE\r\n"
                     "旧=-1\r\n显示比例尺=2\r\n显示空行=x\r\n[RegionMaps]\r\n比例尺=12\r\n"));
        QVERIFY(fx.make(true).startUp());
        QCOMPARE(fx.lon->text(), QStringLiteral("  116 12 37")); // blanks after "=" kept
        QVERIFY(fx.pair->value());                               // "yes" leaves the default
        QVERIFY(fx.onlyNew->value() && fx.onlyOld->value());     // both set, no click
        QCOMPARE(fx.scaleLines->value(), 2);
        QCOMPARE(fx.blankLines->value(), 1); // "x" leaves the default
        QCOMPARE(fx.list->listIndex(), 7);   // 12 is outside the list
        // A missing key is added empty to its section.
        const auto lines = gbkLines(fx.ini());
        auto at = std::find(lines.begin(), lines.end(), "[PointMap]");
        QVERIFY(std::find(at, lines.end(), "纬度B=") != lines.end());
        // Changes is 0 after start-up even though loading added the missing key.
        QCOMPARE(fx.window->state().Changes(kPointPage), int16_t(0)); // cleared at the end

        Fixture seven;
        writeAll(seven.ini(), gbk("[RegionMaps]\r\n比例尺=7\r\n"));
        QVERIFY(seven.make(true).startUp());
        // 7 is in range and selects the same last index.
        QCOMPARE(seven.list->listIndex(), 7);
    }

    // Each row is a file that start-up must cope with: empty, cut short, UTF-8, CR-only or LF-only
    // line ends, repeated keys and sections, a 10000-character value, and bytes that are not GBK.
    void awkwardSettingsFilesStillStart_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << gbk("[PointMap]\r\n纬度B=11 2");
        QTest::newRow("utf-8") << QByteArray("[PointMap]\r\n纬度B=图号\r\n");
        QTest::newRow("cr only") << gbk("[PointMap]\r纬度B=1\r[Other]\rk=v\r");
        QTest::newRow("lf only") << gbk("[PointMap]\n纬度B=1\n");
        QTest::newRow("duplicates")
            << gbk("[PointMap]\r\n纬度B=1\r\n纬度B=2\r\n[PointMap]\r\n纬度B=3\r\n");
        QTest::newRow("long value")
            << gbk("[PointMap]\r\n纬度B=" + std::string(10000, '7') + "\r\n");
        QTest::newRow("not gbk") << QByteArray("[PointMap]\r\n\xFF\xFF=\xFF\r\n");
    }
    void awkwardSettingsFilesStillStart() {
        QFETCH(QByteArray, content);
        Fixture fx;
        // A line the program does not know is appended to every content. The page is marked
        // changed so close really rewrites the file, and the line must survive with no message
        // shown.
        writeAll(fx.ini(), content + "\r\n; a line the program does not know\r\n");
        QVERIFY(fx.make(true).startUp());
        fx.window->state().Changes(kPointPage) = 1;
        fx.window->close();
        // Whatever the program did not understand is still there (or the file is as it was).
        QByteArray after = readAll(fx.ini());
        QVERIFY(after.contains("; a line the program does not know"));
        QVERIFY(fx.dialogs.messages.empty());
    }

    // The saver follows the view's text through viewChanged: text worth saving turns Save on and
    // marks kRegionPage changed. The first two texts fall on either side of the bound of 30: 33
    // characters, 4 of them blanks, leave Save off, while 29 characters and a line break turn it
    // on.
    void resultSaverFollowsTheViewAndSaves() {
        Fixture fx;
        QVERIFY(fx.make().startUp());
        QPlainTextEdit view;
        QPushButton save;
        ResultSaver saver(
            &view, fx.window->state(), kRegionPage, 30, &save,
            [&view] { return view.toPlainText(); }, [&fx] { fx.window->ChooseSaveFile(); },
            fx.dialogs);
        QObject::connect(&view, &QPlainTextEdit::textChanged, &saver, &ResultSaver::viewChanged);
        view.setPlainText(QStringLiteral("  ") + QString(29, QLatin1Char('x')) +
                          QStringLiteral("  "));
        QVERIFY(!save.isEnabled());
        QCOMPARE(fx.window->state().Changes(kRegionPage), int16_t(0));
        view.setPlainText(QString(29, QLatin1Char('x')) + QStringLiteral("\n"));
        QVERIFY(save.isEnabled());
        QCOMPARE(fx.window->state().Changes(kRegionPage), int16_t(1));

        const QString first = fx.dir.path() + QStringLiteral("/first.txt");
        view.setPlainText(QStringLiteral("经度：116 12 37.2510\r\n纬度： 24 54 41.9240\r\n"));
        fx.dialogs.saveNames.push_back(first);
        save.click();
        // Saved in GBK, with one CR LF added after the view's text.
        QCOMPARE(readAll(first), gbk("经度：116 12 37.2510\r\n纬度： 24 54 41.9240\r\n\r\n"));
        QVERIFY(!save.isEnabled());
        QCOMPARE(fx.window->state().DialogFile, first);
        // Cancelled: nothing is written, the earlier file stays as it was.
        view.setPlainText(QString(40, QLatin1Char('y')));
        // An empty name stands for a cancelled dialog.
        fx.dialogs.saveNames.push_back(QString());
        save.click();
        QCOMPARE(fx.dialogs.lastProposed, first);
        QVERIFY(save.isEnabled());
        QCOMPARE(readAll(first), gbk("经度：116 12 37.2510\r\n纬度： 24 54 41.9240\r\n\r\n"));
        QVERIFY(fx.window->state().DialogFile.isEmpty());
        // The open dialog and the save dialog are one: each proposes the file chosen last.
        const QString list = fx.dir.path() + QStringLiteral("/list.txt");
        fx.dialogs.openNames.push_back(list);
        // The open dialog returns list.txt but had been offered first.txt; the next save dialog is
        // then offered list.txt.
        QCOMPARE(fx.window->ChooseOpenFile(), list);
        QCOMPARE(fx.dialogs.lastProposed, first);
        fx.dialogs.saveNames.push_back(QString());
        save.click();
        QCOMPARE(fx.dialogs.lastProposed, list);
        // A file that cannot be written is reported and Save stays enabled.
        fx.dialogs.saveNames.push_back(fx.dir.path() + QStringLiteral("/no/such/folder.txt"));
        save.click();
        QCOMPARE(fx.dialogs.messages.size(), size_t(1));
        QVERIFY(QString::fromStdString(fx.dialogs.messages[0].text)
                    .contains(QStringLiteral("folder.txt")));
        QVERIFY(save.isEnabled());
    }

    // A missing help file and a 9-byte one each bring the same message, while at 10 bytes the file
    // is opened instead. The opened URLs are cleared first so only help opens count.
    void helpFileMissingSmallOrThere() {
        Fixture fx;
        QVERIFY(fx.make().startUp());
        fx.dialogs.openedUrls.clear();
        const QString chm = fx.dir.path() + QStringLiteral("/GridvaneHelp.chm");
        fx.window->showHelp();
        QCOMPARE(fx.dialogs.messages.size(), size_t(1));
        QCOMPARE(QString::fromStdString(fx.dialogs.messages[0].text),
                 QStringLiteral("在线帮助文件没有找到。"));
        QCOMPARE(QString::fromStdString(fx.dialogs.messages[0].title), QStringLiteral("帮助提示"));
        writeAll(chm, "123456789");
        fx.window->showHelp();
        QCOMPARE(fx.dialogs.messages.size(), size_t(2));
        writeAll(chm, "1234567890");
        fx.window->showHelp();
        QCOMPARE(fx.dialogs.messages.size(), size_t(2));
        QCOMPARE(fx.dialogs.openedUrls.size(), 1);
        // Without the web pages beside it, the compiled file itself is opened.
        QVERIFY(fx.dialogs.openedUrls[0].endsWith(QStringLiteral("/GridvaneHelp.chm")));
        // F1 opens it from now on.
        fx.window->show();
        fx.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.window.get()));
        // F1 is sent to the active window, which is why the window is shown and activated first.
        QTest::keyClick(fx.window.get(), Qt::Key_F1);
        QCOMPARE(fx.dialogs.openedUrls.size(), 2);
        // With the guide's pages beside the program, those open through the desktop.
        QDir(fx.dir.path()).mkdir(QStringLiteral("help"));
        writeAll(fx.dir.path() + QStringLiteral("/help/index.html"), "<html></html>");
        fx.window->showHelp();
        QVERIFY(fx.dialogs.openedUrls.last().endsWith(QStringLiteral("/help/index.html")));
        QCOMPARE(fx.dialogs.messages.size(), size_t(2));
        // A desktop that cannot show it is reported, by the help command and by F1.
        fx.dialogs.desktopOpens = false;
        fx.window->showHelp();
        QCOMPARE(fx.dialogs.messages.size(), size_t(3));
        QVERIFY(QString::fromStdString(fx.dialogs.messages[2].text)
                    .startsWith(QStringLiteral("没有能够显示帮助的程序。")));
        QVERIFY(QString::fromStdString(fx.dialogs.messages[2].text)
                    .contains(QStringLiteral("index.html")));
        QTest::keyClick(fx.window.get(), Qt::Key_F1);
        QCOMPARE(fx.dialogs.messages.size(), size_t(4));
    }

    // Test mode sends the user config folder to a test location, so the real settings are not
    // touched, and it is switched off at the end. The settings file is removed before startUp so
    // the start writes defaults there, and removed again after close.
    void settingsMoveToTheUserFolderWhenTheProgramFolderIsNotWritable() {
        QStandardPaths::setTestModeEnabled(true);
        // Nobody, root included, can create files in /proc.
        ScriptedDialogs dialogs;
        QTemporaryDir lockDir;
        MainWindowOptions o;
        o.programDir = QStringLiteral("/proc");
        o.lockPath = lockDir.path() + QStringLiteral("/lock");
        o.dialogs = &dialogs;
        MainWindow w(o);
        QVERIFY(w.settings().inUserConfigFolder());
        QVERIFY(w.settings().folder() != QStringLiteral("/proc"));
        QFile::remove(w.settings().fixedPath());
        QVERIFY(w.startUp());
        QVERIFY(QFileInfo(w.settings().fixedPath()).size() > 0);
        // The default file's fourth line names the program folder even though the settings live
        // elsewhere.
        QVERIFY(gbkLines(w.settings().fixedPath()).at(3) == "InstallDir=/proc");
        QVERIFY(w.settings().programFolderUnwritable()); // the about page says why
        w.close();
        QFile::remove(w.settings().fixedPath());
        QStandardPaths::setTestModeEnabled(false);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
