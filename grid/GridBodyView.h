#pragma once

#include <QElapsedTimer>
#include <QTableView>

#include <functional>

namespace DV {

class GridModel;

// The table of a grid's body rows. Windowed, its model shows only the rows in view (Qt
// keeps state for each row a view shows, too much for a million of them) and its vertical
// scroll bar spans all lines, the source's rows: the keys, the wheel and the scroll bar
// move the window. Its line members speak of lines in either mode.
class GridBodyView : public QTableView {
    Q_OBJECT

public:
    using EditorSetUp = std::function<void(QWidget *editor)>;

    GridBodyView(GridModel *model, QWidget *parent);

    void setWindowed();
    bool isWindowed() const;

    int lineCount() const;
    int lineOf(const QModelIndex &index) const;
    // The index showing that cell; invalid while the line is outside the window.
    QModelIndex indexOf(int line, int column) const;

    int currentLine() const;
    int currentColumn() const;
    void setCurrentLine(int line, int column, QItemSelectionModel::SelectionFlags command);
    bool selectedLines(int &first, int &last) const;
    void selectLines(int first, int last);
    void scrollToLine(int line, ScrollHint hint = EnsureVisible);

    // One editor kept open on a cell; setUp prepares it each time it is made, which the
    // window does again when the line comes back into view.
    void openKeptEditor(int line, int column, const EditorSetUp &setUp);
    void closeKeptEditor();
    QWidget *keptEditor() const;

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void keyboardSearch(const QString &search) override;

signals:
    void currentLineChanged(int line, int column);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    struct Block {
        int top = -1;   // -1: none
        int bottom = -1;
        int left = 0;
        int right = 0;
    };

    int rowsInView() const;
    int movedLine(CursorAction action, Qt::KeyboardModifiers modifiers, int movedRow) const;
    void placeWindow(int top);
    void alignRows();
    void showKeptState();
    void makeKeptEditor(const QModelIndex &index);
    void remakeKeptEditor();
    void forgetLines();

    GridModel *m_model;
    bool m_moving = false;   // while the window moves, the view's own changes are not the user's
    int m_currentLine = -1;
    int m_currentColumn = -1;
    Block m_selected;
    int m_editorLine = -1;
    int m_editorColumn = -1;
    EditorSetUp m_editorSetUp;
    bool m_editorHadFocus = false;   // when its line left the window
    QString m_typed;             // the keys typed for the search by a line's start
    QElapsedTimer m_typedTime;
};

} // namespace DV
