/*
 * Lets the user choose the source side and four options for a synchronisation; the work itself is
 * left to the caller. Setup loads the stored choices into the buttons, accept checks them and
 * marks the dialog as not canceled, and the getters read the buttons directly. The caller should
 * therefore run Setup, show the dialog, test Canceled() and then read the getters. Nothing is
 * written back to the settings here.
 */
#include "SyncOptionsDialog.h"

#include "DVError.h"
#include "MainWindow.h"
#include "UIGlobals.h"
#include "MessageBoxes.h"
#include "RegInfo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QLabel *wrappedLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

SyncOptionsDialog::SyncOptionsDialog(MainWindow &window) : QDialog(&window), w(window)
{
    setWindowTitle(QStringLiteral("Synchronize Folders and Files"));
    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(frame);
    layout->addWidget(wrappedLabel(
        QStringLiteral("Caution:  This option will physically create folders and/or files on the destination system.  "),
        frame));
    layout->addWidget(wrappedLabel(QStringLiteral("Before continuing, ensure that source and destination files are not "
                                                  "currently in use and that you have the appropriate write permissions "
                                                  "on the destination system."),
                                   frame));
    layout->addWidget(UIGlobals::SunkenLine(frame));
    layout->addWidget(new QLabel(QStringLiteral("Select the Source and Destination Sides"), frame));
    // Makes the two sides exclusive and gives them the ids 0 and 1, the same numbers that
    // SourceSide() returns.
    auto *group = new QButtonGroup(this);
    const QString sources[2] = {
        QStringLiteral("Left Side is the Source (Files from the left will overwrite files on the right side of the "
                       "comparison grid)"),
        QStringLiteral("Right Side is the Source (Files from the right will overwrite files on the left side of the "
                       "comparison grid)")};
    for (int i = 0; i < 2; ++i) {
        m_source[i] = new QRadioButton(sources[i], frame);
        m_source[i]->setObjectName(QStringLiteral("opsSource%1").arg(i));
        group->addButton(m_source[i], i);
        layout->addWidget(m_source[i]);
    }
    layout->addWidget(UIGlobals::SunkenLine(frame));
    layout->addWidget(new QLabel(QStringLiteral("Select Synchronization Options"), frame));
    // The position in this list ties a caption to its setting in Setup and to its getter: 0
    // folders, 1 files, 2 override, 3 backup. A change of order has to be made in all three
    // places.
    const QString options[4] = {
        QStringLiteral("Add Missing Folders"), QStringLiteral("Add Missing Files"),
        QStringLiteral("Override if Source is Newer Based on Version, then Date (Unchecked: files are unconditionally "
                       "replaced!)"),
        QStringLiteral("Backup All Changes (Destination Root/DVBackup)")};
    for (int i = 0; i < 4; ++i) {
        m_options[i] = new QCheckBox(options[i], frame);
        m_options[i]->setObjectName(QStringLiteral("chkOps%1").arg(i));
        layout->addWidget(m_options[i]);
    }

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *sync = buttons->addButton(QStringLiteral("Sync"), QDialogButtonBox::AcceptRole);
    sync->setObjectName(QStringLiteral("cmdSync"));
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    // Sync goes through the check in this class's accept(), while Cancel uses the plain reject()
    // and leaves m_canceled true.
    connect(buttons, &QDialogButtonBox::accepted, this, &SyncOptionsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(frame);
    outer->addWidget(buttons);
}

bool SyncOptionsDialog::Setup()
{
    // Set again on every call, so a dialog used a second time does not report the Sync of the
    // first time.
    m_canceled = true;
    setWindowIcon(w.windowIcon());
    const RegInfo *settings = w.Settings();
    const int32_t side = settings->SyncSide();
    // The stored number is about to index m_source, which has two entries, so anything but 0 or 1
    // has to stop here. A stored 2, for example, throws before any button is changed.
    if (side != 0 && side != 1)
        throw DV::Error(9, QStringLiteral("frmSync.Setup"),
                        QStringLiteral("Subscript out of range: no source side %1").arg(side));
    m_source[side]->setChecked(true);
    const bool on[4] = {settings->SyncFoldrs(), settings->SyncFiles(), settings->SyncOver(), settings->SyncBackup()};
    for (int i = 0; i < 4; ++i)
        m_options[i]->setChecked(on[i]);
    return true;
}

void SyncOptionsDialog::accept()
{
    // Without a side the dialog stays open after the message, and m_canceled keeps its value.
    if (!m_source[0]->isChecked() && !m_source[1]->isChecked()) {
        MessageBoxes::exclamation(MainWindow::AppTitle, QStringLiteral("Must specify Source and Destination Sides."),
                                  this);
        return;
    }
    // Cleared before the base call, because that call closes the dialog and emits its signals;
    // whoever reacts to them already sees the final state.
    m_canceled = false;
    QDialog::accept();
}

int32_t SyncOptionsDialog::SourceSide() const
{
    // Gives 1 also when neither button is checked; accept() rules that case out for a dialog
    // closed with Sync.
    return m_source[0]->isChecked() ? 0 : 1;
}

bool SyncOptionsDialog::AddFolders() const
{
    return m_options[0]->isChecked();
}

bool SyncOptionsDialog::AddFiles() const
{
    return m_options[1]->isChecked();
}

bool SyncOptionsDialog::OverrideNewer() const
{
    return m_options[2]->isChecked();
}

bool SyncOptionsDialog::Backup() const
{
    return m_options[3]->isChecked();
}
