#include "shell/main_window.h"

#include "shell/chrome.h"
#include "shell/dialogs.h"
#include "shell/help.h"
#include "shell/instance_link.h"
#include "shell/result_saver.h"
#include "shell/window_position.h"
#include "support/legacy_numbers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QWindow>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace gridvane {

using chrome::tw;

namespace {
// Layout in twips.
constexpr int kHeadWidth = 9255, kHeadHeight = 570;
constexpr int kMainLeft = 120, kMainTop = 120, kMainWidth = 9015, kMainHeight = 6135;
constexpr int kTabTop = 600, kTabWidth = 9015, kTabHeight = 5535;
constexpr int kButton = 255;
constexpr int kExpandedWidth = 9252, kExpandedHeight = 6375;
constexpr int kBorderWidth = 2; // pixels

const char *const kTabCaptions[MainWindow::kPageCount] = {
    "计算点所在图号", "范围包含图号", "计算图幅参数", "新旧图号换算", "不同比例图号",
    "旧分幅标准",     "新分幅标准",   "关于",         "测区分幅"};
} // namespace

namespace {
// Alt with a letter is a command key (a button's accelerator such as Alt+S), never text. Where no
// enabled command takes it (保存 greyed out), Qt hands the key to the field with the focus, which
// would type the letter: such keys are kept from every text field of the program.
class AltKeysTypeNothing : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers();
        // Ctrl+Alt is AltGr on some keyboards, which does type characters.
        if (!(mods & Qt::AltModifier) || (mods & Qt::ControlModifier) || key->text().isEmpty())
            return false;
        return qobject_cast<QLineEdit *>(watched) || qobject_cast<QPlainTextEdit *>(watched) ||
               qobject_cast<QTextEdit *>(watched);
    }
};
} // namespace

MainWindow::MainWindow(const MainWindowOptions &options) : m_options(options) {
    setObjectName(QStringLiteral("Frm_Main"));
    qApp->installEventFilter(new AltKeysTypeNothing(this));
    setWindowTitle(QStringLiteral("Gridvane"));
    if (options.dialogs) {
        m_dialogs = options.dialogs;
    } else {
        m_ownDialogs = std::make_unique<QtDialogs>(this);
        m_dialogs = m_ownDialogs.get();
    }
    if (options.settingsFolder.isEmpty())
        m_settings = std::make_unique<SettingsFile>(options.programDir, options.baseName);
    else
        m_settings = std::make_unique<SettingsFile>(
            SettingsFile::inFolder(options.settingsFolder, options.programDir, options.baseName));
    QString lockPath = options.lockPath;
    if (lockPath.isEmpty())
        lockPath = defaultLockPath();
    m_lock = std::make_unique<QLockFile>(lockPath);
    m_lock->setStaleLockTime(0); // a lock is stale only when its process is gone
    buildChrome();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildChrome() {
    m_main = new QWidget(this);
    m_main->setObjectName(QStringLiteral("Frame_Main"));
    m_main->setGeometry(tw(kMainLeft), tw(kMainTop), tw(kMainWidth), tw(kMainHeight));

    m_head = new QLabel(m_main);
    m_head->setObjectName(QStringLiteral("Image_Head"));
    m_head->setPixmap(chrome::headerStrip(tw(kHeadWidth), tw(kHeadHeight), false));
    m_head->setGeometry(0, 0, tw(kHeadWidth), tw(kHeadHeight));
    m_head->setCursor(Qt::OpenHandCursor);
    m_head->setMouseTracking(true);
    m_head->installEventFilter(this);

    m_head2 = new QLabel(this);
    m_head2->setObjectName(QStringLiteral("Image_Head2"));
    m_head2->setPixmap(chrome::headerStrip(tw(kHeadWidth), tw(kHeadHeight), true));
    m_head2->setGeometry(0, 0, tw(kHeadWidth), tw(kHeadHeight));
    m_head2->setCursor(Qt::OpenHandCursor);
    m_head2->setMouseTracking(true);
    m_head2->installEventFilter(this);
    m_head2->hide();

    auto pictureButton = [](QWidget *parent, const char *name, const QPixmap &icon,
                            const QString &tip) {
        auto *b = new QToolButton(parent);
        b->setObjectName(QString::fromUtf8(name));
        b->setIcon(icon);
        b->setAutoRaise(true);
        b->setToolTip(tip);
        b->setFocusPolicy(Qt::NoFocus);
        b->resize(tw(kButton), tw(kButton));
        return b;
    };
    m_min = pictureButton(m_main, "Image_MinW", chrome::minimiseIcon(tw(kButton)),
                          QStringLiteral("最小化"));
    m_exitBig = pictureButton(m_main, "Image_ExitBig", chrome::closeIcon(tw(kButton)),
                              QStringLiteral("关闭"));
    m_exit =
        pictureButton(this, "Image_Exit", chrome::closeIcon(tw(kButton)), QStringLiteral("关闭"));
    m_exit->move(tw(8820), tw(165));
    // Image_Exit belongs to the collapsed strip; over the full window it lies on Image_ExitBig
    // and shows no picture of its own, so that one cross is seen.
    m_exit->setIcon(QIcon());
    m_exit->hide(); // and is not there at all, so that hovering the cross shows no empty box
    connect(m_min, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(m_exitBig, &QToolButton::clicked, this, &QWidget::close);
    connect(m_exit, &QToolButton::clicked, this, &QWidget::close);

    m_tabs = new QTabBar(m_main);
    m_tabs->setObjectName(QStringLiteral("TabStrip1"));
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(false);
    m_tabs->setUsesScrollButtons(false);
    QFont tabFont = m_tabs->font();
    tabFont.setPixelSize(11);
    m_tabs->setFont(tabFont);
    // Nine captions in the strip's width.
    m_tabs->setStyleSheet(QStringLiteral(
        "QTabBar::tab { padding: 3px 2px; margin-right: 1px; background: #e4e4e4;"
        " border: 1px solid #a0a0a0; border-bottom: none; border-top-left-radius: 3px;"
        " border-top-right-radius: 3px; }"
        "QTabBar::tab:selected { background: #f8f8f8; color: #a00000; }"
        "QTabBar::tab:!selected { margin-top: 2px; }"));
    for (const char *caption : kTabCaptions)
        m_tabs->addTab(QString::fromUtf8(caption));
    m_tabs->move(0, tw(kTabTop));
    m_tabs->resize(tw(kTabWidth), m_tabs->sizeHint().height());
    m_tabPane = new QFrame(m_main);
    m_tabPane->setObjectName(QStringLiteral("TabPane"));
    static_cast<QFrame *>(m_tabPane)->setFrameShape(QFrame::StyledPanel);
    const int paneTop = tw(kTabTop) + m_tabs->height() - 1;
    m_tabPane->setGeometry(0, paneTop, tw(kTabWidth), tw(kTabTop) + tw(kTabHeight) - paneTop);
    m_tabPane->lower();
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        if (m_started)
            pageSwitch();
    });

    // Ctrl+Tab and Ctrl+Shift+Tab go through the pages, round the strip, as in the system's
    // own tabbed dialogs.
    auto turnPage = [this](int step) {
        if (m_collapsed || !m_started)
            return;
        const int n = m_tabs->count();
        m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + n) % n);
    };
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [turnPage] { turnPage(1); });
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [turnPage] { turnPage(-1); });

    for (int k = 1; k <= kPageCount; ++k) {
        auto *f = new QFrame(m_main);
        f->setObjectName(QStringLiteral("Frame_0%1").arg(k));
        f->setAutoFillBackground(true);
        f->installEventFilter(this);
        f->hide();
        m_frames[static_cast<size_t>(k - 1)] = f;
    }

}

void MainWindow::placeButtons() {
    // Image_ExitBig 350 twips plus its own width from the strip's right end, centred on the
    // strip; Image_MinW just left of it, overlapping by 15 twips.
    const int exitLeft = kHeadWidth - 350 - kButton;
    m_exitBig->move(tw(exitLeft), tw((kHeadHeight - kButton) / 2));
    m_min->move(tw(exitLeft - kButton + 15), tw((kHeadHeight - kButton) / 2));
}

namespace {
void runSteps(const MainWindow::Steps &steps) {
    for (const auto &step : steps)
        step();
}
} // namespace

QString dataFolderFor(const QString &programDir) {
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../share/gridvane"));
    return QFileInfo(installed + QStringLiteral("/GridvaneHelp.chm")).isFile() ? installed
                                                                               : programDir;
}

QString defaultLockPath() {
    // The user's runtime folder, or the temporary folder keyed by the numeric user id: never
    // shared between accounts, whatever the environment says.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/Gridvane-") + QString::number(::getuid()) +
           QStringLiteral(".lock");
}

bool takeInstanceLock(QLockFile &lock) {
    if (lock.tryLock(0))
        return true;
    // Only a running program may refuse a start. A lock whose holder cannot be read (a start
    // killed while writing it leaves it empty) or is gone is taken over.
    qint64 pid = 0;
    QString host, app;
    if (lock.error() == QLockFile::LockFailedError && lock.getLockInfo(&pid, &host, &app) &&
        pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH))
        return false;
    lock.removeStaleLockFile();
    return lock.tryLock(0);
}

bool MainWindow::startUp() {
    // 1. Whether the settings file exists with content; only this note decides step 14.
    m_settingsExisted = m_settings->existsWithContent();
    // 2. Topmost, frameless, off the task bar, 617 x 425 pixels.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(617, 425);
    // 3. The border follows the size (drawn in paintEvent). 4. The scale table is fixed.
    // 5. The base name is m_options.baseName.
    // 6. The page shown last.
    int selected = 0;
    {
        std::string text = m_settings->GetIniString("GridvaneProfessional", "SelectCard", "");
        auto k = legacy::toInt32(text);
        if (k && *k >= 1 && *k <= kPageCount)
            selected = *k;
    }
    if (selected)
        m_tabs->setCurrentIndex(selected - 1);
    // 7. The pages' progress bars.
    runSteps(m_hooks.hideProgressBars);
    // 8. Buttons and size.
    placeButtons();
    resize(tw(kHeadWidth), tw(kHeadHeight + kTabHeight + 276));
    // 9. One running instance only.
    if (!takeInstanceLock(*m_lock)) {
        m_dialogs->message(
            Message{"主程序已经启动！", "Gridvane", MessageIcon::None, MessageButtons::Ok});
        // The running window may be minimised (it has no task-bar entry): it is asked to come
        // back, once the message is read, so that the message is never hidden behind it.
        requestRaise(instanceSocketPath(m_lock->fileName()));
        return false;
    }
    m_listener = new InstanceListener(this);
    connect(m_listener, &InstanceListener::raiseRequested, this, &MainWindow::bringBack);
    m_listener->listen(instanceSocketPath(m_lock->fileName()));
    // What an interrupted settings write of an earlier run left behind.
    m_settings->removeStaleTemporaries();
    // 10.-11. The pages' panels and Save commands.
    runSteps(m_hooks.hideParameterPanels);
    runSteps(m_hooks.disableSaves);
    // 12. Show the selected page.
    m_started = true;
    pageSwitch();
    // 13. The lists.
    runSteps(m_hooks.fillLists);
    // 14. The pages' settings, or the default file.
    if (m_settingsExisted)
        ReadIniFile(*m_settings, m_pageSettings);
    else
        m_settings->InitialiseParameterFile();
    // 15. What depends on the loaded settings.
    runSteps(m_hooks.afterSettings);
    // 16. The about page.
    runSteps(m_hooks.aboutPage);
    // 17. The program has no maker's web page to show; start-up opens nothing.
    // 18. The frames' colour.
    for (QWidget *f : m_frames) {
        QPalette p = f->palette();
        p.setColor(QPalette::Window, palette().color(QPalette::Button));
        f->setPalette(p);
    }
    // 19. Nothing has changed yet.
    m_state.changes.fill(0);
    return true;
}

void MainWindow::pageSwitch() {
    const int k = m_tabs->currentIndex() + 1;
    if (k == m_currentPage)
        return;
    for (QWidget *f : m_frames)
        f->hide();
    QWidget *f = frame(k);
    // Inside the tab strip, below its row of tabs.
    f->setGeometry(tw(120), tw(kTabTop + 560), tw(kTabWidth - 240), tw(kTabHeight - 680));
    f->show();
    f->raise();
    m_currentPage = k;
    m_settings->WriteIniString("GridvaneProfessional", "SelectCard", std::to_string(k));
    focusFirstControl(f);
}

void MainWindow::focusFirstControl(QWidget *page) {
    // The page's first stop on the keyboard's way through it, so that the first keys typed
    // after a start or a change of page reach a field (selected whole, to be typed over).
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(page) ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
    m_tabs->setFocus(Qt::TabFocusReason);
}

void MainWindow::bringBack() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::collapse() {
    if (m_collapsed)
        return;
    m_collapsed = true;
    settleWindowPosition(this); // the window keeps its place
    m_main->hide();
    m_head2->show();
    m_exit->setIcon(chrome::closeIcon(tw(kButton)));
    m_exit->show();
    m_exit->raise();
    resize(tw(kHeadWidth), tw(kHeadHeight));
    update();
}

void MainWindow::expand() {
    if (!m_collapsed)
        return;
    m_collapsed = false;
    settleWindowPosition(this);
    m_main->show();
    m_head2->hide();
    m_exit->setIcon(QIcon());
    m_exit->hide();
    resize(tw(kExpandedWidth), tw(kExpandedHeight));
    update();
}

void MainWindow::ChooseSaveFile() {
    m_state.DialogFile = m_dialogs->saveFileName(m_lastDialogPath, sheetFileFilter());
    if (!m_state.DialogFile.isEmpty())
        m_lastDialogPath = m_state.DialogFile;
}

QString MainWindow::ChooseOpenFile() {
    QString path = m_dialogs->openFileName(m_lastDialogPath, sheetFileFilter());
    if (!path.isEmpty())
        m_lastDialogPath = path;
    return path;
}

ResultSaver *MainWindow::attachSaver(PageId page, int threshold, QAbstractButton *save,
                                     QPlainTextEdit *view) {
    auto *saver = new ResultSaver(
        view, m_state, page, threshold, save, [view] { return view->toPlainText(); },
        [this] { ChooseSaveFile(); }, *m_dialogs);
    connect(view, &QPlainTextEdit::textChanged, saver, &ResultSaver::viewChanged);
    return saver;
}

ResultSaver *MainWindow::attachSaver(PageId page, int threshold, QAbstractButton *save,
                                     QTextEdit *view) {
    auto *saver = new ResultSaver(
        view, m_state, page, threshold, save, [view] { return view->toPlainText(); },
        [this] { ChooseSaveFile(); }, *m_dialogs);
    connect(view, &QTextEdit::textChanged, saver, &ResultSaver::viewChanged);
    return saver;
}

int MainWindow::HyperJump(const QString &url) {
    // Opened through the desktop's service, never through a command line; failures are quiet.
    m_dialogs->openUrl(QUrl(url));
    return 0;
}

void MainWindow::showHelp() {
    m_helpFile = runHelp(dataDir(), *m_dialogs);
    if (!m_f1) {
        m_f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
        connect(m_f1, &QShortcut::activated, this, [this] {
            if (helpFileUsable(m_helpFile))
                openHelp(dataDir(), m_helpFile, *m_dialogs);
            else
                runHelp(dataDir(), *m_dialogs);
        });
    }
}

void MainWindow::closeEvent(QCloseEvent *e) {
    if (m_started && m_lock->isLocked())
        WriteIniFile(*m_settings, m_pageSettings, m_state);
    e->accept();
    delete m_listener; // no more requests once the lock is given up
    m_listener = nullptr;
    if (m_lock->isLocked())
        m_lock->unlock();
    // Closing the window ends the program. A tool window does not count as the application's
    // last window, so the event loop is ended here (outside one, this does nothing).
    if (m_started)
        QCoreApplication::quit();
}

void MainWindow::paintEvent(QPaintEvent *) {
    // ShpBK: an orange border along the window's edges.
    // ShpBK: 2 pixels of orange, its left and top at the border width x 7.5 twips (1 pixel),
    // its size the window's less the border width x 15 twips plus 15.
    QPainter p(this);
    const QColor orange(255, 128, 0);
    const int x = 1, y = 1, w = width() - 1, h = height() - 1;
    p.fillRect(x, y, w, kBorderWidth, orange);
    p.fillRect(x, y + h - kBorderWidth, w, kBorderWidth, orange);
    p.fillRect(x, y, kBorderWidth, h, orange);
    p.fillRect(x + w - kBorderWidth, y, kBorderWidth, h, orange);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent *) {
    collapse();
}

void MainWindow::setHeadCursor(QWidget *strip, const QString &file) {
    QCursor c;
    if (chrome::cursorFromFile(dataDir() + QStringLiteral("/Images/") + file, c))
        strip->setCursor(c);
}

void MainWindow::startDrag(QWidget *strip) {
    setHeadCursor(strip, QStringLiteral("handmove.ico"));
    m_pressed = false;
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    // Without the window system's move, follow the mouse ourselves, from where it was pressed.
    settleWindowPosition(this);
    m_dragging = true;
    m_dragOffset = m_pressAt - frameGeometry().topLeft();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    auto *w = qobject_cast<QWidget *>(watched);
    const bool isHead = watched == m_head || watched == m_head2;
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        if (watched == m_head2) {
            expand();
            return true;
        }
        if (watched == m_head || m_frames.end() != std::find(m_frames.begin(), m_frames.end(), w)) {
            collapse();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (isHead) {
            // The move starts only once the mouse has travelled with the button held, so that
            // a double-click on the strip stays a double-click (a window system that moves the
            // window takes the following clicks for itself).
            m_pressed = true;
            m_pressAt = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            setHeadCursor(w, QStringLiteral("handmove.ico"));
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (isHead) {
            const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            if (m_pressed && static_cast<QMouseEvent *>(event)->buttons() != Qt::NoButton &&
                (at - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
                startDrag(w);
            if (m_dragging)
                move(at - m_dragOffset);
            else if (!m_pressed)
                setHeadCursor(w, QStringLiteral("hand5.ico"));
        }
        break;
    case QEvent::MouseButtonRelease:
        if (isHead) {
            m_pressed = false;
            m_dragging = false;
            setHeadCursor(w, QStringLiteral("hand5.ico"));
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace gridvane
