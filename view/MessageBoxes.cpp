/*
 * Sends message boxes of every kind through one routine, which decides where the text goes: to an
 * observer if one is set, to standard error if nobody can answer, otherwise to a modal box. The
 * public methods pick only the icon, the buttons and the default. The observer and the unattended
 * flag belong to the whole process, so a change affects all later boxes.
 */
#include "MessageBoxes.h"

#include "MessageBoxTitle.h"

#include <QGuiApplication>

#include <cstdio>

namespace {

// Built on first use, so an observer can be set during static initialization too.
MessageBoxes::Observer &observer()
{
    static MessageBoxes::Observer instance;
    return instance;
}

bool unattendedRun = false;

bool show(QMessageBox::Icon icon, const QString &title, const QString &text, QWidget *parent,
          QMessageBox::StandardButtons buttons = QMessageBox::Ok,
          QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    // Asked first, so an observer receives the box even in an unattended run.
    if (observer())
        return observer()(icon, title, text);
    if (unattendedRun || !MessageBoxes::hasScreen()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
        return false;
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    DV::fitMessageBoxToTitle(box);
    // A box with only OK can't return Yes; its false result is ignored by the callers.
    return box.exec() == QMessageBox::Yes;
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

void MessageBoxes::information(const QString &title, const QString &text, QWidget *parent)
{
    show(QMessageBox::Information, title, text, parent);
}

void MessageBoxes::plain(const QString &title, const QString &text, QWidget *parent)
{
    show(QMessageBox::NoIcon, title, text, parent);
}

bool MessageBoxes::question(const QString &title, const QString &text, QWidget *parent, bool defaultNo)
{
    return show(QMessageBox::Question, title, text, parent, QMessageBox::Yes | QMessageBox::No,
                defaultNo ? QMessageBox::No : QMessageBox::Yes);
}

bool MessageBoxes::hasScreen()
{
    // The platform name is read only once an application object exists.
    return qApp && QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal");
}

void MessageBoxes::setUnattended(bool unattended)
{
    unattendedRun = unattended;
}

void MessageBoxes::setObserver(Observer observer_)
{
    observer() = std::move(observer_);
}
