#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;
class QTimer;

// "Copying...": an animation, the file being copied from and to, a progress bar and
// Cancel. Once shown it runs the copy it was given with itself and closes when that ends.
class CopyProgressDialog : public QDialog {
    Q_OBJECT

public:
    using Work = std::function<void(CopyProgressDialog &dialog)>;
    CopyProgressDialog(QWidget *parent, Work work);

    // True after Cancel or an attempt to close the dialog.
    bool Canceled() const { return m_canceled; }
    // One more file done.
    void UpdateProg();
    // How far the file in hand is copied; lets window events run. False after Cancel.
    bool ShowFileProgress(int64_t copied, int64_t size);
    QString SrcPath() const;
    // Lets pending window events run, then shows the line.
    void SetSrcPath(const QString &path);
    QString DstPath() const;
    void SetDstPath(const QString &path);
    bool Setup(int32_t count);
    void StartAVI(bool open);
    void PauseAVI();

    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *cancelButton() const { return m_cancel; }
    bool isAnimationPlaying() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Timer1Timer();
    void OpenClip();
    void CloseClip();

    Work m_work;
    QLabel *m_animation;
    QLabel *m_source;
    QLabel *m_dest;
    QProgressBar *m_progress;
    QPushButton *m_cancel;
    QTimer *m_timer;
    QMovie *m_movie = nullptr;
    QString m_clip;
    bool m_canceled = false;
    bool m_finished = false;
};
