#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class MainWindow;

// The path bar's own commands: browsing for a side's folder or snapshot (with the rule
// that picks the active side), the history pick, the focus rule of the toolbar's snapshot
// buttons, and files dropped from the desktop onto a path box.
class PathBarCommands : public QObject {
    Q_OBJECT

public:
    enum BrowseKind { BrowseFolderKind = 0, BrowseSnapshotKind = 1 };

    explicit PathBarCommands(MainWindow &window);

    // Side 2 is the active side. Errors are shown here.
    void BrowseForSide(int side, int kind);
    // The browse itself for side 0 or 1; errors go to the caller.
    void BrowseSidePath(int side, int kind);
    int GetActiveSide() const;
    void EnableSnapshotButtons(bool enabled);
    // Local paths dropped onto a path box, in their order.
    void DropPaths(int side, const QStringList &paths, bool shift);
    void PickFromHistory(int side);

    // What a browse asks the user: the chosen folder or file, empty when cancelled.
    using Browser = std::function<QString(int side, int kind, const QString &start)>;
    void setBrowser(Browser browser) { m_browser = std::move(browser); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString AskUser(int side, int kind, const QString &start);
    int SideOfControl(QObject *control) const;

    MainWindow &w;
    Browser m_browser;
};
