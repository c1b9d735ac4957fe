/*
 * Runs a copy job inside a modal-style dialog on the GUI thread and shows its progress. Setup
 * prepares the bar and the animation and starts a one-shot timer; when it fires, Timer1Timer calls
 * the job with this dialog and closes it afterwards. The job reports through the path setters,
 * ShowFileProgress and UpdateProg, some of which process pending events, and that is how repaints
 * and Cancel clicks get through. Cancelling just sets a flag, so the job has to poll it and stop
 * by itself.
 */
#include "CopyProgressDialog.h"

#include "ProgramFolders.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kTwipsPerPixel = 15;
// Progress bar steps per file, so that a large file shows how far it is.
constexpr int kFileSteps = 100;

} // namespace

CopyProgressDialog::CopyProgressDialog(QWidget *parent, Work work)
    : QDialog(parent), m_work(std::move(work)), m_animation(new QLabel(this)),
      m_source(new QLabel(QStringLiteral("Source"), this)), m_dest(new QLabel(QStringLiteral("Destination"), this)),
      m_progress(new QProgressBar(this)), m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_timer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("Copying..."));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_animation->setObjectName(QStringLiteral("anmAVI"));
    m_animation->setFixedHeight(855 / kTwipsPerPixel);
    m_animation->setAlignment(Qt::AlignCenter);
    m_source->setObjectName(QStringLiteral("lblSource"));
    m_dest->setObjectName(QStringLiteral("lblDest"));
    for (QLabel *line : {m_source, m_dest}) {
        line->setMinimumWidth(5055 / kTwipsPerPixel);
        // A long path may not widen the dialog, so its width is left out of the layout's
        // reckoning.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Keeps a path that contains markup characters from being shown as rich text.
        line->setTextFormat(Qt::PlainText);
    }
    m_progress->setObjectName(QStringLiteral("pbrStat"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(255 / kTwipsPerPixel);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Keeps Enter from cancelling the copy by making this the dialog's default button.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_canceled = true; });
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setSingleShot(true);
    // The short delay gives the dialog a chance to appear before the job occupies the thread.
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &CopyProgressDialog::Timer1Timer);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_animation);
    layout->addWidget(m_source);
    layout->addWidget(m_dest);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    resize(5265 / kTwipsPerPixel, 2700 / kTwipsPerPixel);
}

void CopyProgressDialog::UpdateProg()
{
    // Goes to the start of the next file's hundred, whatever part of the current one was shown:
    // 237 / 100 + 1 is 3, so the bar moves to 300. The maximum caps it.
    m_progress->setValue(std::min((m_progress->value() / kFileSteps + 1) * kFileSteps, m_progress->maximum()));
}

bool CopyProgressDialog::ShowFileProgress(int64_t copied, int64_t size)
{
    const int done = m_progress->value() / kFileSteps * kFileSteps;
    // The share stops at 99 so that a file counts as done through UpdateProg alone; a share of 100
    // would make UpdateProg skip a file. With the bar at 237 and 50 of 200 bytes copied, done is
    // 200, share 25 and the bar shows 225. An empty file has share 0.
    const int share = size > 0 ? int(std::min<int64_t>(copied * kFileSteps / size, kFileSteps - 1)) : 0;
    m_progress->setValue(std::min(done + share, m_progress->maximum()));
    // Lets a click on Cancel arrive before the flag is read.
    QCoreApplication::processEvents();
    return !m_canceled;
}

QString CopyProgressDialog::SrcPath() const
{
    return m_source->text();
}

void CopyProgressDialog::SetSrcPath(const QString &path)
{
    QCoreApplication::processEvents();
    m_source->setText(path);
}

QString CopyProgressDialog::DstPath() const
{
    return m_dest->text();
}

void CopyProgressDialog::SetDstPath(const QString &path)
{
    QCoreApplication::processEvents();
    m_dest->setText(path);
}

bool CopyProgressDialog::Setup(int32_t count)
{
    if (parentWidget())
        setWindowIcon(parentWidget()->windowIcon());
    m_clip = DV::Platform::ProgramFolders::dataFolder() + QStringLiteral("/Filemove.gif");
    // Three files give a range of 0 to 300. A count of zero or less gives 0 to 0, which Qt draws
    // as a busy indicator.
    m_progress->setRange(0, std::max(count, 0) * kFileSteps);
    m_progress->setValue(0);
    m_source->clear();
    m_dest->clear();
    // Needs m_clip, which is set above.
    StartAVI(true);
    m_timer->start();
    return true;
}

void CopyProgressDialog::OpenClip()
{
    CloseClip();
    m_movie = new QMovie(m_clip, QByteArray(), this);
    if (!m_movie->isValid()) {
        CloseClip(); // a missing clip leaves the animation empty
        return;
    }
    m_animation->setMovie(m_movie);
    // Shows the first frame without playing; StartAVI does the playing.
    m_movie->jumpToFrame(0);
}

void CopyProgressDialog::CloseClip()
{
    if (!m_movie)
        return;
    // The label must let go of the movie before it is deleted. The null pointer then tells the
    // other methods that there is no clip.
    m_animation->setMovie(nullptr);
    delete m_movie;
    m_movie = nullptr;
}

void CopyProgressDialog::StartAVI(bool open)
{
    if (open)
        OpenClip();
    if (m_movie)
        m_movie->start();
}

void CopyProgressDialog::PauseAVI()
{
    if (!m_movie)
        return;
    m_movie->stop();
    // Reopening returns to the first frame, so a later StartAVI(false) plays from the beginning.
    OpenClip();
}

bool CopyProgressDialog::isAnimationPlaying() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

void CopyProgressDialog::Timer1Timer()
{
    QCoreApplication::processEvents();
    if (m_work)
        m_work(*this);
    // Set before done(), since closeEvent refuses to close while it is false. The result is
    // Accepted even after a cancel, so callers must ask Canceled().
    m_finished = true;
    CloseClip();
    done(QDialog::Accepted);
}

void CopyProgressDialog::closeEvent(QCloseEvent *event)
{
    if (m_finished) {
        QDialog::closeEvent(event);
        return;
    }
    // The job still uses this dialog, so closing the window counts as Cancel and the dialog stays
    // until the job returns.
    m_canceled = true;
    event->ignore();
}

void CopyProgressDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would answer Escape by rejecting, which ends the dialog in the middle of the job;
    // this turns it into a click on Cancel.
    if (event->key() == Qt::Key_Escape) {
        m_cancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
