#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class MainWindow;
class ReportPrinter;

// The commands of the compare window's menus, pop-up menu and toolbar that work on the
// window itself: option toggles, Swap Sides, Refresh, Select All, the item commands on the
// active row, printing, Other Options, the Help menu; and the enabling of the row items.
class MenuCommands : public QObject {
    Q_OBJECT

public:
    explicit MenuCommands(MainWindow &window);
    ~MenuCommands() override;

    void UpdateMenuState();
    // Index 0 to 3 of the Options menu: Size, ModDate, Ver, Attrib.
    void ToggleCriterionItem(int index);
    // "Size", "ModDate", "Version" or "Attrib".
    void ToggleCompareCriterion(const QString &key);
    void ToggleOption(const QString &item);
    void SwapSides();
    void Refresh();
    void SelectAll();
    void CompareFile();
    void OtherOptions();
    void SendFeedback();
    void ShowAbout();
    void ShowItemProperties(const QString &path);
    ReportPrinter &Printer() { return *m_printer; }

    // The file of a side for the row key; for a snapshot side the copy taken out of its zip.
    QString GetItemFullPath(const QString &key, int side);
    // The matching key of a grid row (-2: the active row); empty for a header row.
    QString GetRowKey(int row) const;
    bool CellIsEmpty(int column, int row) const;
    // The selected rows' visible cells, tab-separated, a line per row; else the active cell.
    QString SelectedText() const;
    // The active grid row as the user counts rows (data rows from 3); 0 when there is none.
    int ActiveRow() const;

    // The argument the e-mail helper gets for a feedback message.
    QString FeedbackArgument() const;
    // How a program is started detached (replaceable where nothing may really start).
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;
    void setStarter(Starter starter) { m_start = std::move(starter); }

private:
    void ConnectMenus();
    void ConnectToolbar();
    void RunItemCommand(int side, const std::function<void(const QString &)> &action, bool waitCursor);
    void ResetCursorAfter(const std::function<void()> &command);
    bool Start(const QString &program, const QStringList &arguments) const;
    bool AnyRowMarked() const;

    MainWindow &w;
    std::unique_ptr<ReportPrinter> m_printer;
    Starter m_start;
};
