/*
 * Asks whether an existing file may be replaced and shows size and date of both files. The
 * constructor builds the widgets, Setup then fills them from the two files' status, and the button
 * pressed leaves its code in m_action for the caller. Setup has to succeed before the dialog is
 * shown, because the question and the file lines are empty until then.
 */
#include "ReplaceConfirmDialog.h"

#include "FileSystem.h"
#include "ViewGlobals.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kTwipsPerPixel = 15;
// Indexed by the Button enum, as are the captions below, so the three orders must stay the same.
// The values are 2 for No, 2 | 8 = 10 for No to All, 4 for Yes, 4 | 8 = 12 for Yes to All and 1
// for Cancel.
constexpr std::array<int32_t, 5> kButtonCodes = {
    ReplaceConfirmDialog::caNo, ReplaceConfirmDialog::caNo | ReplaceConfirmDialog::caToAll, ReplaceConfirmDialog::caYes,
    ReplaceConfirmDialog::caYes | ReplaceConfirmDialog::caToAll, ReplaceConfirmDialog::caCancel};
const char *const kButtonCaptions[5] = {"No", "No to All", "Yes", "Yes to All", "Cancel"};

QLabel *icon(QStyle::StandardPixmap which, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setPixmap(parent->style()->standardIcon(which).pixmap(32, 32));
    return label;
}

} // namespace

ReplaceConfirmDialog::ReplaceConfirmDialog(QWidget *parent) : QDialog(parent), m_question(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Confirm File Replace"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_question->setObjectName(QStringLiteral("lblStatic0"));
    // Plain text keeps Qt from reading angle brackets in a file name as rich text.
    m_question->setTextFormat(Qt::PlainText);
    m_question->setWordWrap(true);
    for (size_t i = 0; i < 2; ++i) {
        m_dest[i] = new QLabel(this);
        m_dest[i]->setObjectName(QStringLiteral("lblDest%1").arg(i));
        m_source[i] = new QLabel(this);
        m_source[i]->setObjectName(QStringLiteral("lblSource%1").arg(i));
    }
    auto *grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 840 / kTwipsPerPixel - 12);
    grid->addWidget(icon(QStyle::SP_MessageBoxQuestion, QStringLiteral("imgReplace"), this), 0, 0, Qt::AlignTop);
    grid->addWidget(m_question, 0, 1, 1, 2);
    auto *replace = new QLabel(QStringLiteral("Would you like to replace the existing file "), this);
    replace->setObjectName(QStringLiteral("lblStatic1"));
    grid->addWidget(replace, 1, 1, 1, 2);
    grid->addWidget(icon(QStyle::SP_FileIcon, QStringLiteral("imgDst"), this), 2, 1, 2, 1, Qt::AlignTop);
    grid->addWidget(m_dest[0], 2, 2);
    grid->addWidget(m_dest[1], 3, 2);
    auto *with = new QLabel(QStringLiteral("with this one?"), this);
    with->setObjectName(QStringLiteral("lblStatic2"));
    grid->addWidget(with, 4, 1, 1, 2);
    grid->addWidget(icon(QStyle::SP_FileIcon, QStringLiteral("imgSrc"), this), 5, 1, 2, 1, Qt::AlignTop);
    grid->addWidget(m_source[0], 5, 2);
    grid->addWidget(m_source[1], 6, 2);
    grid->setColumnStretch(2, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        m_buttons[i] = new QPushButton(QString::fromLatin1(kButtonCaptions[i]), this);
        m_buttons[i]->setObjectName(QStringLiteral("cmdAction%1").arg(i));
        m_buttons[i]->setMinimumWidth(975 / kTwipsPerPixel);
        buttons->addWidget(m_buttons[i]);
        connect(m_buttons[i], &QPushButton::clicked, this, [this, i] {
            m_action = kButtonCodes[i];
            hide();
            // The result is Accepted for Cancel too, so a caller has to look at Action() and not
            // at the dialog's result code.
            done(QDialog::Accepted);
        });
    }
    // Return without a choice keeps the existing file.
    m_buttons[No]->setDefault(true);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(5910 / kTwipsPerPixel, 4110 / kTwipsPerPixel);
}

QString ReplaceConfirmDialog::SizeLine(int64_t size)
{
    return ViewGlobals::FormatSizeKB(size);
}

QString ReplaceConfirmDialog::DateLine(const QDateTime &modified)
{
    // The fixed locale keeps day and month names English whatever the system language is. With AP
    // in the format the hours run to 12, so 14:05 is shown as 02:05 PM.
    return QStringLiteral("modified on ")
        + QLocale(QLocale::English, QLocale::UnitedStates).toString(modified, QStringLiteral("ddd, MMM dd, yyyy, hh:mm:ss AP"));
}

bool ReplaceConfirmDialog::Setup(const QString &source, const QString &destination, bool showAll)
{
    using DV::Platform::FileSystem;
    if (parentWidget())
        setWindowIcon(parentWidget()->windowIcon());
    // With a single file there is nothing to apply an answer to, so No and Yes remain. This is set
    // on both paths, so a dialog used again gets the buttons back.
    for (Button hidden : {NoToAll, YesToAll, Cancel})
        m_buttons[hidden]->setVisible(showAll);
    const std::optional<DV::Platform::FileStatus> newFile = FileSystem::fileStatus(source);
    const std::optional<DV::Platform::FileStatus> existing = FileSystem::fileStatus(destination);
    // Leaves before any label is written: on failure the texts are those of the previous Setup, or
    // empty.
    if (!newFile || !existing)
        return false;
    m_question->setText(QStringLiteral("This folder already contains a file named '%1'.").arg(FileSystem::fileName(source)));
    m_source[0]->setText(SizeLine(newFile->size));
    m_source[1]->setText(DateLine(FileSystem::toDateTime(newFile->modified)));
    m_dest[0]->setText(SizeLine(existing->size));
    m_dest[1]->setText(DateLine(FileSystem::toDateTime(existing->modified)));
    return true;
}

QString ReplaceConfirmDialog::questionText() const
{
    return m_question->text();
}

QString ReplaceConfirmDialog::existingLine(int line) const
{
    return m_dest[line ? 1 : 0]->text();
}

QString ReplaceConfirmDialog::newLine(int line) const
{
    return m_source[line ? 1 : 0]->text();
}

void ReplaceConfirmDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // isVisibleTo looks at the button's own hidden state, so a Cancel hidden by Setup makes
        // Escape do nothing.
        if (m_buttons[Cancel]->isVisibleTo(this))
            m_buttons[Cancel]->click();
        // Escape must not reach QDialog, which would reject the dialog and close it without
        // storing an answer code.
        return;
    }
    QDialog::keyPressEvent(event);
}
