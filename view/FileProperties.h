#pragma once

#include <QString>

class QWidget;

// The properties of a file or folder: the desktop file manager's properties window when
// one answers on the session bus, else a small read-only window of our own.
namespace FileProperties {

void ShowFileProperties(const QString &path, QWidget *owner);

} // namespace FileProperties
