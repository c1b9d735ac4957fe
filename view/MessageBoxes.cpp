#include "MessageBoxes.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

namespace {

void show(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *parent)
{
    if (!MessageBoxes::hasScreen()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return;
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void MessageBoxes::critical(const QString &title, const QString &text, QWidget *parent)
{
    show(QMessageBox::Critical, title, text, parent);
}

void MessageBoxes::exclamation(const QString &title, const QString &text, QWidget *parent)
{
    show(QMessageBox::Warning, title, text, parent);
}

bool MessageBoxes::hasScreen()
{
    return qApp && QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal");
}
