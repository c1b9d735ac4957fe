#pragma once

#include "DiffDocument.h"
#include "DiffGridSource.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QSplitter;

namespace DV {
class GridView;
}

namespace DV::Diff {

class FindDialog;
class SplashWindow;

// DVDiff's main window: loads and compares the two files named on the command line while
// the progress window is shown, then shows them side by side in two grids that move
// together, with difference navigation and find.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    using MessageBoxFunction = std::function<QMessageBox::StandardButton(
        QMessageBox::Icon, const QString &title, const QString &text, QMessageBox::StandardButtons)>;

    static QString appTitle();

    MainWindow();
    ~MainWindow() override;

    // Message boxes go through this (tests answer them).
    void setMessageBox(MessageBoxFunction function) { m_messageBox = std::move(function); }

    // Loads and compares the files. Gives the exit code when the program is to end at
    // once (empty or bad command line, error, cancel, binary pair), or nullopt when the
    // window is ready to be shown.
    std::optional<int> start(const QStringList &arguments);
    // The exit code once the window has been shown: whether the files differ.
    int resultExitCode() const;

    void FindNext();
    void ResetSrcPos();
    void MoveToDifference(bool forward);
    void SizeControls(int splitterX);

    GridView *grid(int side) const { return m_grids[side]; }
    FindDialog *findDialog() const { return m_find; }
    QString statusText() const;
    const DiffDocument &document() const { return m_document; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createLayout();
    void InitGrid(int side);
    void loadGrids();
    void placeWindow();
    QMargins frameExtents() const;
    void SetStatusText(const QString &text, bool append = false);
    std::optional<int> endWithError(const QString &title, const QString &text);
    QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        const QString &title = {});

    void CreateFindDialog();
    void ShowFindDialog();
    void connectGrids(int side);
    int activeGrid() const;

    bool MoveNextDiffRow(int row);
    bool MovePrevDiffRow(int row);
    bool MoveNextDiffBlock(int row);
    bool MovePrevDiffBlock(int row);
    bool IsDiffRow(int row) const;
    void gotoBoth(int row);
    int lastRow() const;

    MessageBoxFunction m_messageBox;
    DiffDocument m_document;
    std::unique_ptr<DiffGridSource> m_sources[2];
    GridView *m_grids[2] = {};
    QLineEdit *m_paths[2] = {};
    QSplitter *m_splitter = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_clock = nullptr;
    QTimer m_clockTimer;
    SplashWindow *m_splash = nullptr;
    FindDialog *m_find = nullptr;
    bool m_busy = true;
    QRect m_placedFrame;   // where placeWindow puts the frame, until the window manager has framed it

    QString m_lastSearch;
    int m_searchPos = 1;
    bool m_wrapped = false;
    bool m_found = false;
};

} // namespace DV::Diff
