#pragma once

#include <QDialog>

class MainWindow;
class QCheckBox;
class QRadioButton;

// "Synchronize Folders and Files": which side is the source and which of the four
// synchronisation options apply. Setup fills it from the settings.
class SyncOptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit SyncOptionsDialog(MainWindow &window);

    // Throws DV::Error when the stored source side names no choice.
    bool Setup();
    bool Canceled() const { return m_canceled; }
    int32_t SourceSide() const;
    bool AddFolders() const;
    bool AddFiles() const;
    bool OverrideNewer() const;
    bool Backup() const;

    QRadioButton *sourceButton(int side) const { return m_source[side ? 1 : 0]; }
    QCheckBox *optionBox(int index) const { return m_options[index]; }
    // The "Sync" button.
    void accept() override;

private:
    MainWindow &w;
    QRadioButton *m_source[2];
    QCheckBox *m_options[4];
    bool m_canceled = true;
};
