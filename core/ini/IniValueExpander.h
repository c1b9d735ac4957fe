#pragma once

#include "IINIAction.h"

#include <QDate>
#include <QStringList>

#include <functional>
#include <optional>

// Expands the values of an action INI file: a registry reference ("HKCU|key path|value
// name") becomes the registry value, then %WIN%, %SYS%, %TMP%, %DATE% and %DATE2% are
// replaced.
class IniValueExpander {
public:
    using DateSource = std::function<QDate()>;

    // Gives the Windows, System and temporary folder paths, in this order. Asked once, when
    // a value first names one of them, so that a refused temporary folder fails only the
    // values that use it.
    using FolderSource = std::function<QStringList()>;
    void setSpecialFolders(FolderSource folders)
    {
        m_folderSource = std::move(folders);
        m_specialFolders.reset();
    }
    void setDateSource(DateSource today) { m_today = std::move(today); }

    // With an action, a failure is added to its messages and gives an empty text;
    // without one, the failure is raised.
    QString expand(QString value, DV::IINIAction *action) const;

private:
    static bool isRegistryReference(QString &value);
    static QString registryValue(const QString &reference);
    QString replaceVariables(QString value) const;
    const QStringList &specialFolders() const;

    FolderSource m_folderSource;
    mutable std::optional<QStringList> m_specialFolders;
    DateSource m_today = [] { return QDate::currentDate(); };
};
