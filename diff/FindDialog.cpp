/*
 * Gathers what to search for but does no searching: Find Next emits findNextRequested, and the
 * receiver reads the text and options back through the getters. A click on an option emits
 * optionsChanged, so that the receiver can restart its search. Cancelling just hides the dialog,
 * which keeps its text and choices for the next showing.
 */
#include "FindDialog.h"

#include "UiHelpers.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace DV::Diff {

FindDialog::FindDialog(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Find"));
    setModal(false);

    auto *label = new QLabel(QStringLiteral("&Find What:"), this);
    m_find = new QComboBox(this);
    m_find->setEditable(true);
    // Enter in the box must not add entries by itself; the Find Next handler keeps the recent list
    // through AddToMru.
    m_find->setInsertPolicy(QComboBox::NoInsert);
    m_find->setMinimumWidth(260);
    label->setBuddy(m_find);

    auto *options = new QGroupBox(QStringLiteral("Search Options "), this);
    m_side[0] = new QRadioButton(QStringLiteral("Search in &Left Window"), options);
    m_side[1] = new QRadioButton(QStringLiteral("Search in &Right Window"), options);
    m_side[0]->setChecked(true);
    m_case = new QCheckBox(QStringLiteral("Match Ca&se"), options);
    m_word = new QCheckBox(QStringLiteral("Find Whole Word &Only "), options);
    auto *optionLayout = new QGridLayout(options);
    optionLayout->addWidget(m_side[0], 0, 0);
    optionLayout->addWidget(m_case, 0, 1);
    optionLayout->addWidget(m_side[1], 1, 0);
    optionLayout->addWidget(m_word, 1, 1);

    auto *findButton = new QPushButton(QStringLiteral("Find &Next"), this);
    findButton->setDefault(true);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_find, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(findButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(options);
    layout->addWidget(line);
    layout->addLayout(buttons);

    connect(findButton, &QPushButton::clicked, this, [this] {
        AddToMru(m_find, MostRecent);
        emit findNextRequested();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::hide);
    // clicked comes from a user's click and not from setChecked, so InitProps can pick a side
    // without emitting optionsChanged.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(m_side[0]), static_cast<QAbstractButton *>(m_side[1]),
                               static_cast<QAbstractButton *>(m_case), static_cast<QAbstractButton *>(m_word)})
        connect(b, &QAbstractButton::clicked, this, &FindDialog::optionsChanged);
}

int FindDialog::SearchSide() const
{
    return m_side[0]->isChecked() ? 0 : 1;
}

bool FindDialog::MatchCase() const
{
    return m_case->isChecked();
}

bool FindDialog::WholeWord() const
{
    return m_word->isChecked();
}

QString FindDialog::FindValue() const
{
    QString value = m_find->currentText();
    // An empty text returns before the framing, which would turn it into two blanks that FindNext
    // would then look for. Without Match Case and with Whole Word, "abc" becomes " ABC "; FindNext
    // must upper-case the line as well for this to match.
    if (value.isEmpty())
        return value;
    if (!MatchCase())
        value = value.toUpper();
    if (WholeWord())
        value = u' ' + value + u' ';
    return value;
}

void FindDialog::InitProps(int side, const QString &text)
{
    if (side == 1)
        m_side[1]->setChecked(true);
    if (!text.isEmpty()) {
        m_find->setCurrentText(text);
        SelectAllText(m_find->lineEdit());
    }
}

void FindDialog::Setup(const QIcon &icon)
{
    setWindowIcon(icon);
}

// QDialog calls this for Escape and for the close box. Hiding without the base call sets no result
// and emits no rejected signal.
void FindDialog::reject()
{
    hide();
}

} // namespace DV::Diff
