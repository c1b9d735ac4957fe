#pragma once

#include <QString>
#include <QVariantList>

// The field records the action-INI editor builds its grid from: per key the file key,
// the default for a new action, the help text, the kind and, for choices, the choices.
class IniActionSchema {
public:
    enum Kind : qint16 { FreeText = 0, FolderPath = 1, FilePath = 2, Choice = 3 };

    // The five common records, then those of "Snap", "Sync" or "List" (case-sensitive).
    static QVariantList records(const QString &actionType);
};
