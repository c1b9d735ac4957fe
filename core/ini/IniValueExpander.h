#pragma once

#include "IINIAction.h"

#include <QDate>
#include <QStringList>

#include <functional>

// Expands the values of an action INI file: a registry reference ("HKCU|key path|value
// name") becomes the registry value, then %WIN%, %SYS%, %TMP%, %DATE% and %DATE2% are
// replaced.
class IniValueExpander {
public:
    using DateSource = std::function<QDate()>;

    // The Windows, System and temporary folder paths, in this order.
    void setSpecialFolders(const QStringList &folders) { m_specialFolders = folders; }
    void setDateSource(DateSource today) { m_today = std::move(today); }

    // With an action, a failure is added to its messages and gives an empty text;
    // without one, the failure is raised.
    QString expand(QString value, DV::IINIAction *action) const;

private:
    static bool isRegistryReference(QString &value);
    static QString registryValue(const QString &reference);
    QString replaceVariables(QString value) const;

    QStringList m_specialFolders;
    DateSource m_today = [] { return QDate::currentDate(); };
};
