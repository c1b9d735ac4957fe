#pragma once

#include <QFileDialog>

// A file dialog that takes only a file in an existing folder: a name in a missing folder
// is refused with a message and the dialog is shown again. A wildcard pattern in the name
// box names no file: accepting it lists the files it matches.
class FolderCheckedFileDialog : public QFileDialog {
    Q_OBJECT

public:
    using QFileDialog::QFileDialog;

    // The chosen file, or empty when the dialog was cancelled.
    QString chooseFile();

public slots:
    void accept() override;

private:
    void ListMatching(const QString &pattern);
};
