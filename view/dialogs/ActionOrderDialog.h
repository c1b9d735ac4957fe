#pragma once

#include <QDialog>
#include <QVariant>

class QPushButton;
class QTreeWidget;

// The reorder-actions dialog: lists "Action1" to "ActionN", moves one entry at a time and
// hands back the new order as the former 1-based numbers of the actions.
class ActionOrderDialog : public QDialog {
    Q_OBJECT

public:
    explicit ActionOrderDialog(QWidget *parent = nullptr);

    bool Canceled() const { return m_canceled; }
    // For each new position from the first, the former number of the action there, as text.
    QVariant ActOrder() const;
    bool Setup(int32_t count, int32_t current);

    QTreeWidget *List() const { return m_list; }
    QPushButton *UpButton() const { return m_up; }
    QPushButton *DownButton() const { return m_down; }
    QPushButton *OkButton() const { return m_ok; }
    QPushButton *CancelButton() const { return m_cancel; }

    void cmdUp();
    void cmdDown();
    void cmdOk();

private:
    void moveSelected(int step, const QString &title);
    void SetButtonStates();

    QTreeWidget *m_list;
    QPushButton *m_up;
    QPushButton *m_down;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_canceled = true;
};
