/*
 * Builds the input frame and turns Enter in its fields into one signal, enterPressed. The
 * constructor creates and lays out the controls but leaves the choice boxes empty until
 * FillOptionCombos runs. Enter arrives by two routes: the line edits of the editable boxes report
 * it themselves, while two of the choice boxes are watched through eventFilter.
 * PlaySearchAnimation owns the movie's life: it is created when the animation starts and deleted
 * when it stops, so a null m_movie means that no animation is wanted.
 */
#include "PathBar.h"

#include "ProgramFolders.h"
#include "UIGlobals.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>

namespace {

QComboBox *historyBox(QWidget *parent, const QString &tip)
{
    auto *box = new QComboBox(parent);
    // Must come before the completer calls below: a combo box has a completer only while it is
    // editable.
    box->setEditable(true);
    // Enter doesn't add the typed text to the list, so the history changes only through code that
    // fills the box.
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setToolTip(tip);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    box->setMinimumContentsLength(10);
    // What is typed is what runs: history is offered in the popup only, never written into
    // the box, and an entry that differs in case names another folder.
    box->completer()->setCompletionMode(QCompleter::PopupCompletion);
    box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    return box;
}

QComboBox *choiceBox(QWidget *parent, const QString &tip)
{
    auto *box = new QComboBox(parent);
    box->setToolTip(tip);
    return box;
}

} // namespace

PathBar::PathBar(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    const QString pathTip = QStringLiteral("Specify Explorer Path or Snapshot File (Drag from Windows Explorer)");
    for (int side = 0; side < 2; ++side) {
        m_path[side] = historyBox(this, pathTip);
        // The side is kept on the control as text, "0" or "1".
        m_path[side]->setProperty("tag", QString::number(side));
        m_browse[side] = new QPushButton(QStringLiteral("..."), this);
        m_browse[side]->setProperty("tag", QString::number(side));
        m_browse[side]->setToolTip(QStringLiteral("Browse for Explorer Folder (+Shift, Browse for Snapshot)"));
        // Width of the three dots in the current font plus 20 pixels for the button's frame, so
        // the button stays narrow at any font size.
        m_browse[side]->setFixedWidth(m_browse[side]->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
    }
    m_filter = historyBox(this, QStringLiteral("Apply filter to limit compare (enter values separated by commas)"));
    m_incSub = choiceBox(this, QStringLiteral("Include subfolders during compare? "));
    m_levels = choiceBox(this, QStringLiteral("Specify the number of subfolder levels to search"));
    m_attrib = choiceBox(this, QStringLiteral("Select file attributes to include"));

    m_go = new QToolButton(this);
    m_go->setToolTip(QStringLiteral("Compare Directory Information"));
    m_go->setIconSize(QSize(32, 32));
    m_go->setAutoRaise(true);
    m_animation = new QLabel(this);
    m_animation->setAlignment(Qt::AlignCenter);
    auto *spot = new QWidget(this);
    spot->setFixedSize(56, 56);
    auto *spotLayout = new QStackedLayout(spot);
    // StackAll lets both widgets share the spot without the layout hiding one of them, so the
    // label is shown and hidden by PlaySearchAnimation alone. The fixed size of the spot keeps the
    // grid from shifting when that happens.
    spotLayout->setStackingMode(QStackedLayout::StackAll);
    spotLayout->addWidget(m_animation);
    spotLayout->addWidget(m_go);
    m_animation->hide();

    QFrame *line = UIGlobals::SunkenLine(this);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    grid->addWidget(new QLabel(QStringLiteral("Explorer Path or Snapshot File Name"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Left Side"), this), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Right Side"), this), 2, 0);
    for (int side = 0; side < 2; ++side) {
        grid->addWidget(m_path[side], 1 + side, 1);
        grid->addWidget(m_browse[side], 1 + side, 2);
    }
    // The spot spans rows 0 to 2 beside the caption and both path rows; the line and the options
    // row below take all four columns.
    grid->addWidget(spot, 0, 3, 3, 1, Qt::AlignCenter);
    grid->addWidget(line, 3, 0, 1, 4);

    auto *options = new QHBoxLayout;
    options->setSpacing(4);
    options->addWidget(new QLabel(QStringLiteral("Include Subfolders?"), this));
    options->addWidget(m_incSub);
    options->addSpacing(8);
    options->addWidget(new QLabel(QStringLiteral("# of Levels"), this));
    options->addWidget(m_levels);
    options->addSpacing(8);
    options->addWidget(new QLabel(QStringLiteral("Attributes?"), this));
    options->addWidget(m_attrib);
    options->addSpacing(8);
    options->addWidget(new QLabel(QStringLiteral("Filters"), this));
    options->addWidget(m_filter, 1);
    grid->addLayout(options, 4, 0, 1, 4);
    // Extra window width goes to the path boxes; in the options row the filter box takes it
    // through its stretch of 1.
    grid->setColumnStretch(1, 1);

    // Enter reaches a line edit also through its history popup, which hands the key to
    // the line edit alone.
    for (QComboBox *box : {m_path[0], m_path[1], m_filter})
        connect(box->lineEdit(), &QLineEdit::returnPressed, this, &PathBar::enterPressed);
    // These boxes have no line edit to report Enter, so their key presses are caught in
    // eventFilter.
    for (QComboBox *box : {m_incSub, m_levels})
        box->installEventFilter(this);
}

// Each list is cleared before it is filled, so a repeated call adds no duplicates but does reset
// the user's choices to No, (All) and ARH.
void PathBar::FillOptionCombos()
{
    m_incSub->clear();
    m_incSub->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    m_incSub->setCurrentIndex(0);
    m_levels->clear();
    m_levels->addItem(QStringLiteral("(All)"));
    // The index equals the number of levels: entry 3 reads "3", and entry 0 is (All).
    for (int n = 1; n <= 9; ++n)
        m_levels->addItem(QString::number(n));
    m_levels->setCurrentIndex(0);
    m_attrib->clear();
    m_attrib->addItems({QStringLiteral("AR"), QStringLiteral("ARH"), QStringLiteral("ARHS")});
    m_attrib->setCurrentIndex(1);
}

void PathBar::PlaySearchAnimation(bool on)
{
    if (!on) {
        m_animation->hide();
        if (m_movie) {
            m_movie->stop();
            // The label lets go of the movie before it is deleted, and the null pointer lets the
            // next start create a new one.
            m_animation->setMovie(nullptr);
            delete m_movie;
            m_movie = nullptr;
        }
        return;
    }
    m_animation->show();
    // A repeated start keeps the running movie instead of beginning again.
    if (m_movie)
        return;
    const QString clip = DV::Platform::ProgramFolders::dataFolder() + QStringLiteral("/Findfile.gif");
    m_movie = new QMovie(clip, QByteArray(), this);
    // With an unreadable clip the label stays empty. The movie object is kept, so further starts
    // return early until a stop deletes it.
    if (!m_movie->isValid())
        return;
    m_animation->setMovie(m_movie);
    m_movie->start();
}

bool PathBar::isAnimationPlaying() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

bool PathBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return is the main key, Enter the one on the number pad. Returning true ends the event
        // here, so the combo box doesn't handle the key as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit enterPressed();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
