#pragma once

#include <QDialog>

#include <functional>

class MainWindow;
class QLabel;
class QLineEdit;

// The about box: title, version, legal notice, the product's web site and the start of the
// system-information tool the machine's registry names.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(MainWindow &window);

    QLineEdit *siteBox() const { return m_txtSite; }
    // Hands the web site to the desktop's browser; false when there is no valid address. A
    // message follows when the desktop finds no browser for it.
    bool OpenWebSite();
    // Starts the system-information tool; a message when the registry names none that starts.
    void StartSysInfo();
    // A text value of the registry store; false when the key or the value is missing.
    static bool GetKeyValue(int32_t hive, const QString &keyPath, const QString &valueName, QString &value);

    // How the tool is started; replaceable where no program may really start.
    using Starter = std::function<bool(const QString &program)>;
    void setStarter(Starter starter) { m_start = std::move(starter); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool StartProgram(const QString &program) const;

    QLineEdit *m_txtSite;
    Starter m_start;
};
