// The main window Frm_Main: a frameless, topmost window kept off the task bar, with its header
// strip, the tab strip with its pages, start-up, page switching, collapsing, dragging and
// shutdown.
#pragma once

#include "shell/page_settings.h"
#include "shell/settings_file.h"
#include "shell/window_state.h"

#include <QCursor>
#include <QLockFile>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QTabBar;
class QTextEdit;
class QToolButton;
class QShortcut;

namespace gridvane {

class Dialogs;
class ResultSaver;
class InstanceListener;

struct MainWindowOptions {
    QString programDir;     // the executable's folder (settings file, InstallDir)
    QString dataDir;        // help file, user guide, cursors; empty: the program's folder
    QString settingsFolder; // empty: beside the program, or the user's configuration folder
    QString baseName = QStringLiteral("Gridvane");
    QString lockPath;           // empty: one lock per user in the temporary folder
    Dialogs *dialogs = nullptr; // empty: the real dialogs
};

// Where the program's own files lie (help file, user guide, cursors): ../share/gridvane from the
// program's folder when installed in the usual layout (bin/ beside share/), otherwise beside the
// program, as in the build tree.
QString dataFolderFor(const QString &programDir);

// The single-instance lock of the user: in the runtime folder, keyed by the numeric user id.
QString defaultLockPath();
// Takes the lock unless a running program holds it; an empty, unreadable or orphaned lock file
// is taken over. False only when another running instance holds it.
bool takeInstanceLock(QLockFile &lock);

class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const MainWindowOptions &options);
    ~MainWindow() override;

    // Runs the start-up steps. Returns false when another instance is running: the message has
    // been shown and this window is to be closed without shutdown.
    bool startUp();

    // Public operations and values of the window.
    // The save dialog; the chosen path, or an empty text when cancelled, goes to DialogFile.
    void ChooseSaveFile();
    // The open dialog of the conversion page's browse command: the chosen path, or empty. Both
    // dialogs are one dialog: each opens with the file chosen last in either of them.
    QString ChooseOpenFile();
    int HyperJump(const QString &url);
    // The Save command and view rule of a page's result view (plain or rich text view).
    ResultSaver *attachSaver(PageId page, int threshold, QAbstractButton *save,
                             QPlainTextEdit *view);
    ResultSaver *attachSaver(PageId page, int threshold, QAbstractButton *save, QTextEdit *view);
    WindowState &state() { return m_state; }
    SettingsFile &settings() { return *m_settings; }
    Dialogs &dialogs() { return *m_dialogs; }
    QString programDir() const { return m_options.programDir; }
    QString dataDir() const {
        return m_options.dataDir.isEmpty() ? m_options.programDir : m_options.dataDir;
    }

    // The page frames Frame_01 .. Frame_09 (k = 1..kPageCount).
    static constexpr int kPageCount = 9;
    QWidget *frame(int k) const { return m_frames[static_cast<size_t>(k - 1)]; }
    QTabBar *tabStrip() const { return m_tabs; }
    int currentPage() const { return m_currentPage; }
    bool isCollapsed() const { return m_collapsed; }
    void collapse();
    void expand();
    // A second start asked for the window: restored from minimised, raised and made active.
    void bringBack();
    void showHelp();

    // The pages register their settings keys (in section order) before start-up.
    void addPageSettings(PageSettings settings) { m_pageSettings.push_back(std::move(settings)); }
    // Hooks the pages fill: steps of start-up that belong to them.
    using Steps = std::vector<std::function<void()>>;
    struct StartUpHooks {
        Steps hideProgressBars;    // step 7
        Steps hideParameterPanels; // step 10
        Steps disableSaves;        // step 11
        Steps fillLists;           // step 13
        Steps afterSettings;       // step 15
        Steps aboutPage;           // step 16
    };
    StartUpHooks &hooks() { return m_hooks; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    void buildChrome();
    void pageSwitch();
    void focusFirstControl(QWidget *page);
    void placeButtons();
    void setHeadCursor(QWidget *strip, const QString &file);
    void startDrag(QWidget *strip);

    MainWindowOptions m_options;
    std::unique_ptr<Dialogs> m_ownDialogs;
    Dialogs *m_dialogs;
    std::unique_ptr<SettingsFile> m_settings;
    std::unique_ptr<QLockFile> m_lock;
    WindowState m_state;
    std::vector<PageSettings> m_pageSettings;
    StartUpHooks m_hooks;
    bool m_settingsExisted = false;
    bool m_started = false;
    bool m_collapsed = false;
    int m_currentPage = 0;
    QString m_helpFile;
    QString m_lastDialogPath;
    QShortcut *m_f1 = nullptr;
    InstanceListener *m_listener = nullptr;

    QWidget *m_main;        // Frame_Main
    QLabel *m_head;         // Image_Head
    QLabel *m_head2;        // Image_Head2
    QToolButton *m_min;     // Image_MinW
    QToolButton *m_exitBig; // Image_ExitBig
    QToolButton *m_exit;    // Image_Exit
    QTabBar *m_tabs;        // TabStrip1
    QWidget *m_tabPane;
    std::array<QWidget *, kPageCount> m_frames{};
    QPoint m_dragOffset;
    QPoint m_pressAt;       // where the button went down on a header strip
    bool m_pressed = false; // held there, no move yet
    bool m_dragging = false;
};

} // namespace gridvane
