#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// Message boxes of the program. Without a screen (the offscreen platform of unattended
// runs and tests) or during an unattended run nobody could answer a box, so the text goes
// to standard error instead and a question takes its default answer, No.
class MessageBoxes {
public:
    static void critical(const QString &title, const QString &text, QWidget *parent = nullptr);
    static void exclamation(const QString &title, const QString &text, QWidget *parent = nullptr);
    static void information(const QString &title, const QString &text, QWidget *parent = nullptr);
    // A box without an icon.
    static void plain(const QString &title, const QString &text, QWidget *parent = nullptr);
    // Yes and No buttons; true for Yes. Without a screen the answer is No.
    static bool question(const QString &title, const QString &text, QWidget *parent = nullptr,
                         bool defaultNo = false);
    static bool hasScreen();
    // An unattended run shows no box, display or not.
    static void setUnattended(bool unattended);

    // Receives every box in place of the screen (tests); its result answers a question.
    using Observer = std::function<bool(QMessageBox::Icon icon, const QString &title, const QString &text)>;
    static void setObserver(Observer observer);
};
