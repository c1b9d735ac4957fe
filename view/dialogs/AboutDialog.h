#pragma once

#include <QDialog>

class MainWindow;
class QLabel;
class QLineEdit;

// The about box: title, version, legal notice and the product's web site.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(MainWindow &window);

    QLineEdit *siteBox() const { return m_txtSite; }
    // Opens the web site in the desktop's browser; false (after a message) when none opens it.
    bool OpenWebSite();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_txtSite;
};
