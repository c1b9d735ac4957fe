#pragma once

#include "DVPtr.h"
#include "IFileInfos.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMainWindow>

#include <memory>

class CompareRunner;
class CopyCommand;
class LaunchCommands;
class MarkingCommands;
class MenuCommands;
class PathBarCommands;
struct StartupPlan;
class PathBar;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class SnapshotCommands;
class SyncCommand;
class QToolBar;
class QToolButton;
class RegInfo;
class ResultGrid;
class WindowCallBack;

namespace DV {
class GridView;
}

// The compare window: owner of both side collections, the settings and the window state,
// DVCore's call-back, and the busy display of long operations.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static inline const QString AppTitle = QStringLiteral("Dorvanel");
    enum Side { sLeft = 0, sRight = 1, sBoth = 2 };
    enum ValueSelector {
        mvFileSystem = 0,
        mvSettings = 1,
        mvLeftPath = 2,
        mvRightPath = 3,
        mvFilter = 4,
        mvIncSubIndex = 5,
        mvLevelIndex = 6,
        mvLastAction = 7,
        mvOppositePath = 8,
        mvSidePath = 9,
        mvLastSnapshot = 10,
        mvAttributes = 11,
        mvListFile = 12,
    };
    enum GridMode { GridEmpty = 0, GridLeftListed = 1, GridRightListed = 2, GridCompared = 3 };

    MainWindow();
    ~MainWindow() override;

    // Start-up with the program's arguments (without the program name). False when the
    // window is to close at once (an unattended run, no usable word, a start-up error).
    bool Startup(const QStringList &arguments);
    // Saves the settings and removes this process's temporary files; runs once.
    void Shutdown();
    // 0 for a normal end, else the pending exit code of an unattended run.
    int ExitCode() const;
    void SetPendingExitCode(int code) { m_pendingExitCode = code; }
    int PendingExitCode() const { return m_pendingExitCode; }

    // Read access to the window's state for the dialogs; an empty value for an unknown selector.
    QVariant Value(int32_t which, const QVariant &arg = {});
    RegInfo *Settings() const { return m_settings.get(); }
    DV::Ptr<DV::IFileInfos> SideCollection(int side) const { return m_objFInfos[side ? 1 : 0]; }
    DV::ICallBack *CallBack() const;
    ResultGrid *Grid() const { return m_grid.get(); }
    DV::GridView *GridWidget() const { return m_gridView; }
    CompareRunner *Comparer() const { return m_compare.get(); }
    PathBar *InputFrame() const { return m_pathBar; }
    QAction *MenuItem(const QString &name) const { return m_actions.value(name); }
    QAction *ToolItem(const QString &key) const { return m_toolActions.value(key); }
    QToolBar *ToolBar() const { return m_toolbar; }
    QMenu *ContextMenu() const { return m_ctxMenu; }
    MenuCommands *Commands() const { return m_menuCommands.get(); }
    PathBarCommands *PathCommands() const { return m_pathCommands.get(); }
    LaunchCommands *Launchers() const { return m_launchers.get(); }
    SnapshotCommands *Snapshots() const { return m_snapshots.get(); }
    SyncCommand *Synchronizer() const { return m_sync.get(); }
    MarkingCommands *Marking() const { return m_marking.get(); }
    CopyCommand *Copier() const { return m_copier.get(); }
    QProgressBar *ProgressBar() const { return m_progress; }

    // The call-back: 0 status text, 1 progress step, 2 log line; the cancel flag, or empty.
    QVariant ICallBack_SendMsg(int32_t kind, const QVariant &data);
    void ShowProgressMessage(const QString &text);
    void StepProgressBar();
    void AddGridMessageLine(const QString &text);
    // A warning line for each file the side's scan left out for a name that differs from
    // another only in letter case; what: "the sync", "the snapshot", "the file list".
    void AddCaseTwinWarnings(int side, QStringView what);
    // Pending window events run at most every few tens of milliseconds unless forced.
    void LetEventsRun(bool force = false);
    void SetEventInterval(int milliseconds) { m_eventInterval = milliseconds; }

    QString SetStatus(const QString &text, bool append = false);
    QString StatusText() const;
    QString StatusPrefix() const { return m_sStatusPrefix; }
    void SetStatusPrefix(const QString &prefix) { m_sStatusPrefix = prefix; }

    bool IsBusy() const { return m_bBusy; }
    void SetBusyFlag(bool busy) { m_bBusy = busy; }
    bool IsCanceled() const { return m_bCancel; }
    void SetCanceled(bool cancel) { m_bCancel = cancel; }
    // The long-operation pattern: clear cancel, set busy, disable inputs, busy display.
    void BeginLongOperation(bool showProgress);
    void EndLongOperation();

    void SetBusy(bool busy, bool showProgress);
    void PlaySearchAnimation(bool on);
    void EnableInputs(bool enable);
    void MarkSideStale(int side, bool flag, bool flash);
    bool NeedsReload(int side) const { return m_bNeedsReload[side ? 1 : 0]; }
    void SetNeedsReload(int side, bool flag) { m_bNeedsReload[side ? 1 : 0] = flag; }
    // Exchanges the two side collections with their reload flags (Swap Sides).
    void SwapSideCollections()
    {
        std::swap(m_objFInfos[0], m_objFInfos[1]);
        std::swap(m_bNeedsReload[0], m_bNeedsReload[1]);
    }
    void StartGoFlash(int16_t ticks);
    void StopGoFlash();
    void SetGoButtonPicture(bool flashing);
    QString GoButtonKey() const { return m_goKey; }
    bool IsFlashing() const;
    void SetProgress(int64_t maximum, int64_t value);
    int64_t ProgressValue() const { return m_progressValue; }
    void SetProgressValue(int64_t value);

    void SetCaptions();
    void SetDiffColors();
    void SetLegendPictures();
    void SetToolbarImages();
    void ApplySettings();
    void ApplyVersionExtensions();
    void SyncCompareOptionButtons();
    void InitIdleState();

    static int OppositeSide(int side) { return side == sLeft ? sRight : sLeft; }
    QString GetOppositePath(int side);
    QString PathText(int side) const;
    void SetPathText(int side, const QString &text);
    QComboBox *PathBox(int side) const;

    int32_t LastAction() const { return m_lastAction; }
    void SetLastAction(int32_t action) { m_lastAction = action; }
    int GridModeValue() const { return m_lGridMode; }
    void SetGridMode(int mode) { m_lGridMode = mode; }
    bool RowsListed() const { return m_bRowsListed; }
    void SetRowsListed(bool listed) { m_bRowsListed = listed; }
    bool CompareShown() const { return m_bCompareShown; }
    void SetCompareShown(bool shown) { m_bCompareShown = shown; }
    QString SideSource(int side) const { return m_sSideSource[side ? 1 : 0]; }
    void SetSideSource(int side, const QString &text) { m_sSideSource[side ? 1 : 0] = text; }
    QString ListFile() const { return m_sListFile; }
    void SetLastSnapshot(const QString &path) { m_sLastSnapshot = path; }

    // The user's private temporary folder, and this process's scratch folder inside it.
    static QString GetTmpDir();
    static QString GetScratchDir();
    static void TakeBulkScratchFolder();
    QString HelpLoc(const QString &topic) const;
    void LaunchHlp(const QString &document);
    // The web help address that stands in for missing local help pages (a setting).
    QString WebHelpAddress() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateControls();
    void CreateMenus();
    void CreateContextMenu();
    void CreateToolbar();
    void CreateStatusBar();
    void ConnectPathBar();
    void CreateWorkObjects();
    void RegisterCallbacks();
    void ApplyStartupPlan(const StartupPlan &plan);
    void ReleaseWorkObjects();
    void RemoveTemporaryFiles();
    void tmrFlashTimer();
    void tmrStartupTimer();
    void UpdateClock();
    void FlushDeferredDisplay();
    void UpdateLevelsEnabled();
    QMenu *addSubMenu(QMenu *menu, const QString &name, const QString &caption);
    QAction *addMenuItem(QMenu *menu, const QString &name, const QString &caption, const QKeySequence &shortcut = {},
                         bool checkable = false);

    std::unique_ptr<RegInfo> m_settings;
    DV::Ptr<DV::IFileInfos> m_objFInfos[2];
    DV::Ptr<WindowCallBack> m_callBack;
    std::unique_ptr<ResultGrid> m_grid;
    std::unique_ptr<CompareRunner> m_compare;
    std::unique_ptr<PathBarCommands> m_pathCommands;
    std::unique_ptr<MenuCommands> m_menuCommands;
    std::unique_ptr<LaunchCommands> m_launchers;
    std::unique_ptr<SnapshotCommands> m_snapshots;
    std::unique_ptr<SyncCommand> m_sync;
    std::unique_ptr<MarkingCommands> m_marking;
    std::unique_ptr<CopyCommand> m_copier;

    PathBar *m_pathBar = nullptr;
    DV::GridView *m_gridView = nullptr;
    QToolBar *m_toolbar = nullptr;
    QMenu *m_ctxMenu = nullptr;
    QToolButton *m_cancel2 = nullptr;
    QPushButton *m_cancel = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_time = nullptr;
    QTimer *m_flashTimer = nullptr;
    QTimer *m_startupTimer = nullptr;
    QTimer *m_clockTimer = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QAction *> m_toolActions;
    QList<QMenu *> m_menus;

    bool m_bBusy = false;
    bool m_bCancel = false;
    bool m_bNeedsReload[2] = {true, true};
    bool m_bRowsListed = false;
    bool m_bCompareShown = false;
    bool m_closeWhenIdle = false;
    bool m_shutDown = false;
    int m_lGridMode = GridEmpty;
    int32_t m_lastAction = 0;
    int m_pendingExitCode = -1;
    int16_t m_iFlashCount = 0;
    QString m_goKey;
    QString m_sStatusPrefix;
    mutable QString m_statusText;
    QString m_pendingStatus;               // the last progress message, not made a status text yet
    mutable bool m_statusPending = false;
    bool m_statusDirty = false;            // the status text is not shown yet
    int64_t m_progressValue = 0;
    int64_t m_progressMaximum = 0;
    bool m_progressDirty = false;
    QString m_sSideSource[2];
    QString m_sLastSnapshot;
    QString m_sListFile;
    QString m_heldFiles[2];
    QElapsedTimer m_eventsTimer;
    int m_eventInterval = 30; // ms between two runs of pending window events during long work
    static constexpr int CallsPerClockRead = 16;
    int m_callsSinceClock = 0;
};
