#pragma once

#include "ProgressSink.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace DV::Diff {

// The progress window shown while the files are loaded and compared. Its Close button and
// its close box ask the running work to stop; the window stays until its owner removes it.
class SplashWindow : public QDialog, public ProgressSink {
    Q_OBJECT

public:
    explicit SplashWindow(QWidget *owner);

    bool Canceled();
    void SetProgress(int value);
    void SetProgressText(const QString &text);
    void SetProgComplete();
    void InitProgress(int stage);

    void initProgress(int stage) override { InitProgress(stage); }
    void setProgress(int percent) override { SetProgress(percent); }
    void setProgressText(const QString &text) override { SetProgressText(text); }
    bool canceled() override { return Canceled(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QLabel *m_stage0;
    QLabel *m_stage2;
    QLabel *m_text;
    QProgressBar *m_bar;
    bool m_canceled = false;
};

} // namespace DV::Diff
