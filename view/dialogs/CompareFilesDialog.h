#pragma once

#include <QDialog>

#include <functional>

class MainWindow;
class QComboBox;
class QPushButton;

// "Compare Files": a left and a right file, typed, taken from their history lists, browsed
// for or dropped, handed back once both exist.
class CompareFilesDialog : public QDialog {
    Q_OBJECT

public:
    explicit CompareFilesDialog(MainWindow &window);

    bool Setup();
    bool Canceled() const { return m_canceled; }
    QString File1() const;
    QString File2() const;

    QComboBox *pathBox(int side) const { return m_path[side ? 1 : 0]; }
    // The "Compare" button.
    void accept() override;
    // A file list dropped onto a path box: the first existing file becomes its text.
    void DropFiles(int side, const QStringList &paths);

    // What the browse button asks the user: the chosen file, empty when cancelled.
    using FilePrompt = std::function<QString(const QString &title, const QString &start)>;
    void setFilePrompt(FilePrompt prompt) { m_prompt = std::move(prompt); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ValidateCompareFiles();
    void SaveCompareHistory();
    QString BrowseCompareFile(const QString &start, int side);
    void Browse(int side);

    MainWindow &w;
    QComboBox *m_path[2];
    QPushButton *m_browse[2];
    FilePrompt m_prompt;
    bool m_canceled = true;
};
