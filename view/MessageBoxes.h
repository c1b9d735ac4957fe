#pragma once

#include <QString>

class QWidget;

// Message boxes of the program. Without a screen (the offscreen platform of unattended
// runs and tests) nobody could answer a box, so the text goes to standard error instead.
class MessageBoxes {
public:
    static void critical(const QString &title, const QString &text, QWidget *parent = nullptr);
    static void exclamation(const QString &title, const QString &text, QWidget *parent = nullptr);
    static bool hasScreen();
};
