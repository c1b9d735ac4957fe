#pragma once

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

// "Confirm File Replace": the existing and the new file with size and date; the answer
// is a set of bit flags, with "to All" answers when more than one file is being copied.
class ReplaceConfirmDialog : public QDialog {
    Q_OBJECT

public:
    enum CopyMsgAction : int32_t { caCancel = 1, caNo = 2, caYes = 4, caToAll = 8 };
    enum Button { No, NoToAll, Yes, YesToAll, Cancel };

    explicit ReplaceConfirmDialog(QWidget *parent);

    // The code of the button that closed the dialog; 0 when none did.
    int32_t Action() const { return m_action; }
    // False when either file cannot be read.
    bool Setup(const QString &source, const QString &destination, bool showAll);

    QPushButton *button(Button which) const { return m_buttons[size_t(which)]; }
    QString questionText() const;
    QString existingLine(int line) const;
    QString newLine(int line) const;
    // The size line and the date line of a file.
    static QString SizeLine(int64_t size);
    static QString DateLine(const QDateTime &modified);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_question;
    std::array<QLabel *, 2> m_dest;
    std::array<QLabel *, 2> m_source;
    std::array<QPushButton *, 5> m_buttons;
    int32_t m_action = 0;
};
