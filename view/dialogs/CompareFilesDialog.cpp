/*
 * Asks for two files and hands them back once both exist. Each side is an editable combo box that
 * can be typed into, filled from the history, browsed for or dropped onto, and index 0 is the left
 * side, 1 the right. Setup loads the histories and must run before the dialog is shown. The
 * Compare button leads to accept, which validates, saves the histories and then closes; the caller
 * checks Canceled() and reads File1 and File2.
 */
#include "CompareFilesDialog.h"

#include "DVError.h"
#include "FileSystem.h"
#include "MainWindow.h"
#include "MessageBoxes.h"
#include "RegInfo.h"
#include "UIGlobals.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using DV::Platform::FileSystem;

namespace {

constexpr int kTwipsPerPixel = 15;
// Integer division gives whole pixels: 5600 / 15 is 373 wide, 2970 / 15 is 198 high and 120 / 15
// is a gap of 8.
constexpr int kMinimumWidth = 5600 / kTwipsPerPixel;
constexpr int kHeight = 2970 / kTwipsPerPixel;
constexpr int kGap = 120 / kTwipsPerPixel;

QStringList localFiles(const QMimeData *data)
{
    // Keeps the order of the dropped URLs and skips those that are not local files, such as web
    // links. Missing data gives an empty list.
    QStringList paths;
    if (data && data->hasUrls())
        for (const QUrl &url : data->urls())
            if (url.isLocalFile())
                paths << DV::Platform::FileSystem::pathFromUrl(url);
    return paths;
}

} // namespace

CompareFilesDialog::CompareFilesDialog(MainWindow &window) : QDialog(&window), w(window)
{
    setWindowTitle(QStringLiteral("Compare Files"));
    auto *frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("fraComp"));
    auto *grid = new QGridLayout(frame);
    grid->setHorizontalSpacing(kGap);
    for (int i = 0; i < 2; ++i) {
        grid->addWidget(new QLabel(i ? QStringLiteral("Right Side") : QStringLiteral("Left Side"), frame), i, 0);
        m_path[i] = new QComboBox(frame);
        m_path[i]->setObjectName(QStringLiteral("cboPath%1").arg(i));
        m_path[i]->setEditable(true);
        // Pressing Enter in the box adds nothing to its list; SaveCompareHistory does that once
        // the files are accepted.
        m_path[i]->setInsertPolicy(QComboBox::NoInsert);
        m_path[i]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_path[i]->setAcceptDrops(true);
        // The inner line edit would otherwise take a drop itself and insert it as text. With its
        // drops off, the drag goes to the combo box, where eventFilter handles it.
        m_path[i]->lineEdit()->setAcceptDrops(false);
        m_path[i]->installEventFilter(this);
        // Events may arrive at the box or at its inner line edit, so both are watched and
        // eventFilter maps them to the same side.
        m_path[i]->lineEdit()->installEventFilter(this);
        grid->addWidget(m_path[i], i, 1);
        m_browse[i] = new QPushButton(QStringLiteral("..."), frame);
        m_browse[i]->setToolTip(QStringLiteral("Browse for file to compare"));
        // An auto-default button would take over Enter while it has the focus; this way Enter
        // still presses Compare.
        m_browse[i]->setAutoDefault(false);
        m_browse[i]->setFixedWidth(m_browse[i]->fontMetrics().horizontalAdvance(m_browse[i]->text()) + 3 * kGap);
        connect(m_browse[i], &QPushButton::clicked, this, [this, i] { Browse(i); });
        grid->addWidget(m_browse[i], i, 2);
    }
    auto *hint =
        new QLabel(QStringLiteral("Select left and right side files to compare and click the Compare button below."), frame);
    hint->setWordWrap(true);
    grid->addWidget(hint, 2, 0, 1, 3);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("Compare"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CompareFilesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *outer = new QVBoxLayout(this);
    outer->setSpacing(kGap);
    outer->addWidget(frame);
    outer->addWidget(buttons);
    setMinimumWidth(kMinimumWidth);
    resize(kMinimumWidth * 3 / 2, height());
    // The height is fixed at 198 pixels or at what the layout needs, whichever is larger, so big
    // fonts are not cut off. The width stays free from 373 upward and starts at 373 * 3 / 2 = 559.
    setFixedHeight(std::max(kHeight, sizeHint().height()));
}

bool CompareFilesDialog::Setup()
{
    // Cleared in accept alone, so every other way out of the dialog counts as cancelled.
    m_canceled = true;
    setWindowIcon(w.windowIcon());
    const RegInfo *settings = w.Settings();
    UIGlobals::FillCombo(m_path[0], settings->LeftCmpList());
    UIGlobals::FillCombo(m_path[1], settings->RightCmpList());
    return true;
}

QString CompareFilesDialog::File1() const
{
    return m_path[0]->currentText();
}

QString CompareFilesDialog::File2() const
{
    return m_path[1]->currentText();
}

void CompareFilesDialog::accept()
{
    try {
        // A refused input returns without closing, so the user can correct it in the open dialog.
        if (!ValidateCompareFiles())
            return;
        SaveCompareHistory();
        // Set after the history is saved: a DV::Error on the way leaves the dialog open and still
        // marked as cancelled.
        m_canceled = false;
        QDialog::accept();
    } catch (const DV::Error &e) {
        MessageBoxes::critical(MainWindow::AppTitle,
                               QStringLiteral("Error launching File Compare utility....\n") + e.description(), this);
    }
}

bool CompareFilesDialog::ValidateCompareFiles()
{
    // The trimmed text is written back into the boxes, so the checks, the history and File1 and
    // File2 all see the same path.
    for (QComboBox *box : m_path)
        box->setEditText(box->currentText().trimmed());
    // Puts the focus on the faulty side, shows the message and returns false, so that a check can
    // refuse in one statement.
    auto refuse = [this](int side, const QString &text) {
        m_path[side]->setFocus();
        MessageBoxes::critical(MainWindow::AppTitle, text, this);
        return false;
    };
    // Both sides are checked for empty text before either is looked up on disk: with a missing
    // left file and an empty right box, the user first hears about the right one.
    for (int side = 0; side < 2; ++side)
        if (m_path[side]->currentText().isEmpty())
            return refuse(side, QStringLiteral("You must specify a file to compare."));
    for (int side = 0; side < 2; ++side)
        if (!FileSystem::fileExists(m_path[side]->currentText()))
            return refuse(side, QStringLiteral("Specified file does not exist."));
    return true;
}

void CompareFilesDialog::SaveCompareHistory()
{
    RegInfo *settings = w.Settings();
    // The boxes are updated first because the lists stored below are read back from them.
    for (QComboBox *box : m_path)
        UIGlobals::AddToMru(box, settings->HistCount());
    settings->SetLeftCmpList(UIGlobals::ComboToList(m_path[0]));
    settings->SetRightCmpList(UIGlobals::ComboToList(m_path[1]));
}

void CompareFilesDialog::Browse(int side)
{
    const QString chosen = BrowseCompareFile(m_path[side]->currentText(), side);
    // An empty answer means the user cancelled, and the typed text stays.
    if (!chosen.isEmpty())
        m_path[side]->setEditText(chosen);
}

QString CompareFilesDialog::BrowseCompareFile(const QString &start, int side)
{
    const QString title = side ? QStringLiteral("Select right side file for compare")
                               : QStringLiteral("Select left side file for compare");
    // A prompt set through setFilePrompt replaces the file dialog completely, and its answer is
    // returned unchecked; accept validates it later.
    if (m_prompt)
        return m_prompt(title, start);
    QFileDialog dialog(this, title, start, QStringLiteral("All Files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    // Preselects the current file if it exists; otherwise the text serves just as the starting
    // place given above.
    if (FileSystem::fileExists(start))
        dialog.selectFile(start);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void CompareFilesDialog::DropFiles(int side, const QStringList &paths)
{
    // The first existing file wins and the rest are ignored. If none exists, the box keeps its
    // text.
    for (const QString &path : paths) {
        if (FileSystem::fileExists(path)) {
            m_path[side ? 1 : 0]->setEditText(path);
            return;
        }
    }
}

bool CompareFilesDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Stays -1 for an object that is neither path box nor its line edit; such events go to the
    // base class.
    int side = -1;
    for (int i = 0; i < 2; ++i)
        if (watched == m_path[i] || watched == m_path[i]->lineEdit())
            side = i;
    if (side < 0)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        if (!localFiles(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        // The event is consumed even when it holds no local file, so the combo box does not judge
        // the drag itself.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        DropFiles(side, localFiles(drop->mimeData()));
        drop->acceptProposedAction();
        return true;
    }
    case QEvent::FocusIn:
        // Selects the whole path so that typing replaces it. The event is then passed on, since
        // the box still needs it for its own focus handling.
        UIGlobals::SelectAllText(m_path[side]);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
