#pragma once

#include <QDialog>

class MainWindow;
class QLabel;
class QLineEdit;
class QSpinBox;

// "Other Options": the version-extension list, the snapshot zip factor and the text
// viewer. OK stores them into the settings object; Canceled() tells whether it did.
class OtherOptionsDialog : public QDialog {
    Q_OBJECT

public:
    static inline const QString DefaultExtensions = QStringLiteral("exe,dll,ocx,tlb");

    OtherOptionsDialog(MainWindow &window, QWidget *parent = nullptr);

    bool Setup();
    bool Canceled() const { return m_canceled; }

    QLineEdit *extensionsBox() const { return m_txtExts; }
    QLineEdit *factorBox() const { return m_txtFactor; }
    QLineEdit *viewerBox() const { return m_txtViewer; }
    QList<QLabel *> labels() const { return m_lbls; }
    void Ok();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *addLabel(const QString &text);
    bool FactorKey(int key, const QString &text);

    MainWindow &w;
    QLineEdit *m_txtExts;
    QLineEdit *m_txtFactor;
    QSpinBox *m_udFactor;
    QLineEdit *m_txtViewer;
    QList<QLabel *> m_lbls;
    bool m_canceled = true;
};
