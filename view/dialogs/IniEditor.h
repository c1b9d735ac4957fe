#pragma once

#include "DVPtr.h"
#include "IINIActions.h"

#include <QDialog>
#include <QHash>
#include <QMessageBox>

class ActionOrderDialog;
class IniEditorGrid;
class MainWindow;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QTabBar;
class RegInfo;

namespace DV {
class Error;
class GridView;
}

// The action-INI editor: one action INI document in a five-column grid of keys and values,
// a tab per action, and the commands to make, open, check and save the document.
class IniEditor : public QDialog {
    Q_OBJECT

public:
    // Grid rows (1-based) with a fixed meaning.
    enum Row {
        RowSection = 1,
        RowVersion = 2,
        RowErrLog = 3,
        RowShowLog = 4,
        RowEmailFiles = 5,
        RowShowEmail = 6,
        RowSeparator = 7,
        RowActionType = 8,
        RowFirstField = 9,
        RowCount = 19,
    };
    // Grid columns (1-based).
    enum Column { ColKind = 1, ColHelp = 2, ColKey = 3, ColButton = 4, ColValue = 5, ColumnCount = 5 };
    enum class FileDialog { Snapshot, ErrorLog, FileList, SaveIni, OpenIni };

    explicit IniEditor(MainWindow &main, QWidget *parent = nullptr);
    ~IniEditor() override;

    // Creates the editor over the main window, shows it modally and reports a failure.
    static void ShowActionIniEditor(MainWindow &main);

    // Prepares the window and a new prefilled document; throws DV::Error on failure.
    bool Setup();

    DV::Ptr<DV::IINIActions> Document() const { return m_document; }
    IniEditorGrid *Grid() const { return m_grid; }
    QTabBar *Tabs() const { return m_tabs; }
    QLabel *InfoLabel() const { return m_info; }
    QAction *MenuItem(const QString &name) const { return m_menuItems.value(name); }
    bool IniChanged() const { return m_iniChanged; }
    bool GridChanged() const { return m_gridChanged; }
    int32_t CurAction() const { return m_curAction; }
    QString IniFileName() const { return m_iniFileName; }
    int32_t LastActionCode() const { return m_lastActionCode; }
    // The validation file of this process.
    static QString ValidationFilePath();

    void AddActionFromMainWindow();
    void LoadIniIntoEditor();
    void ShowAction(int32_t n);
    bool StoreGrid();
    bool StoreHeader();
    bool StoreAction(int32_t n);
    void BuildActionRows();
    void ShowRowHelp(int row);
    void SetIniDirty(bool flag);
    void SetIniEditorCaption(const QString &name);

    // The menu commands.
    void mnuFileNew();
    void mnuFileOpen();
    void mnuFileSave();
    void mnuFileSaveAs();
    void mnuFileClose();
    void mnuActAdd();
    void mnuActDel();
    void mnuActOrder();
    void mnuActCopy();
    void mnuActValid();
    void mnuOpValidate();
    void mnuHlpINI();
    // A browse button of the grid.
    void BrowseButtonClicked(int row, int column);

    void PromptSaveIni();
    bool SaveIniAs(const QString &path);
    bool ValidateIni(bool showSuccess);
    bool CloseIniEditor();
    // The action sections of the file past where reading stopped after readCount actions.
    static QStringList UnreadActionSections(const QString &path, int32_t readCount);
    static bool IsReadOnlyFile(const QString &path);
    static void ClearReadOnlyFile(const QString &path);

    // Places the controls for an inner size in twips.
    void LayoutControls(int widthTwips, int heightTwips);

protected:
    // The user's answers; tests give them without a screen.
    virtual void showMessage(QMessageBox::Icon icon, const QString &title, const QString &text);
    virtual bool askYesNo(const QString &title, const QString &text, bool defaultNo = false);
    // The chosen file, or empty when the dialog was cancelled.
    virtual QString browseFile(FileDialog dialog, const QString &start);
    virtual QString browseFolder(const QString &title, const QString &start);
    virtual void runOrderDialog(ActionOrderDialog &dialog);

    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void CreateMenus(QMenuBar *bar);
    QAction *addMenuItem(QMenu *menu, const QString &name, const QString &caption, void (IniEditor::*command)());
    void InitGridStatic();
    int KeyColumnTwips() const;
    void NewIni();
    void AddTabFor(int32_t count);
    void SelectTab(int index);
    void RemoveTabsAfterFirst();
    void FocusGridAt(int row, int column);
    void CopyAction(DV::IINIAction &from, DV::IINIAction &to);
    void tabAction_Click(int index);
    void fpsGrid_ChoiceChanged(int row, int column);
    void LayoutLastRow(int gridHeightTwips);
    void showError(const DV::Error &error);
    // Runs a command or event handler; an error shows the error box.
    template <typename F>
    void guarded(F &&handler);

    MainWindow &m_main;
    RegInfo *m_settings = nullptr;
    DV::Ptr<DV::IINIActions> m_document;

    QWidget *m_client;
    DV::GridView *m_gridView;
    IniEditorGrid *m_grid;
    QTabBar *m_tabs;
    QGroupBox *m_frame;
    QLabel *m_info;
    QHash<QString, QAction *> m_menuItems;

    bool m_settingUp = false;
    bool m_rebuilding = false;
    bool m_iniChanged = false;
    bool m_gridChanged = false;
    int32_t m_curAction = 0;
    int m_selectedTab = 0;
    QString m_iniFileName;
    // The file of IniFileName was read only in part: saving over it loses what was not read.
    bool m_readInPart = false;
    int32_t m_lastActionCode = 0;
};
