#pragma once

#include <QDialog>

class QFormLayout;

// A read-only window with the name, place, size, dates and permissions of a file or folder.
class FilePropertiesDialog : public QDialog {
    Q_OBJECT

public:
    FilePropertiesDialog(const QString &path, QWidget *parent = nullptr);

    // The shown value of a line ("Size", "Modified", ...); empty when there is none.
    QString valueOf(const QString &caption) const;

private:
    QFormLayout *m_form;
};
