#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QRadioButton;

namespace DV::Diff {

// The modeless Find dialog: the search text with its recent list, the grid to search and
// the two match options. The search itself belongs to the main window.
class FindDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int MostRecent = 10;

    explicit FindDialog(QWidget *owner);

    int SearchSide() const;
    bool MatchCase() const;
    bool WholeWord() const;
    // The text as searched: upper-cased unless Match Case, blank-framed for Whole Word.
    QString FindValue() const;
    void InitProps(int side, const QString &text);
    void Setup(const QIcon &icon);

    QComboBox *findBox() const { return m_find; }

signals:
    void findNextRequested();
    void optionsChanged();

protected:
    void reject() override;

private:
    QComboBox *m_find;
    QRadioButton *m_side[2];
    QCheckBox *m_case;
    QCheckBox *m_word;
};

} // namespace DV::Diff
