/*
 * Lets a table-driven test pick an action's getter by a text, through a fixed list of names and
 * member pointers searched from the top.
 */
#pragma once

#include "IINIAction.h"

#include <QString>

#include <gtest/gtest.h>

// Reads one field of an action by its property name ("DestinationPath").
inline QString actionField(DV::IINIAction &a, const QString &field)
{
    using Getter = QString (DV::IINIAction::*)() const;
    // The names are those of the interface, not the keys of the file: the property is
    // OutPutFileName, while the tests write the key as OutputFileName.
    static const std::pair<const char *, Getter> getters[] = {
        {"ActionType", &DV::IINIAction::ActionType},
        {"SourcePath", &DV::IINIAction::SourcePath},
        {"Filter", &DV::IINIAction::Filter},
        {"IncludeSubs", &DV::IINIAction::IncludeSubs},
        {"SubLevel", &DV::IINIAction::SubLevel},
        {"FileAttribs", &DV::IINIAction::FileAttribs},
        {"DestinationPath", &DV::IINIAction::DestinationPath},
        {"AddMissingFolders", &DV::IINIAction::AddMissingFolders},
        {"AddMissingFiles", &DV::IINIAction::AddMissingFiles},
        {"OverrideIfNewer", &DV::IINIAction::OverrideIfNewer},
        {"BackupChanges", &DV::IINIAction::BackupChanges},
        {"OutPutFileName", &DV::IINIAction::OutPutFileName},
        {"ListFullPath", &DV::IINIAction::ListFullPath},
        {"ZipFiles", &DV::IINIAction::ZipFiles},
        {"ZipFactor", &DV::IINIAction::ZipFactor},
        {"CompToPath", &DV::IINIAction::CompToPath},
    };
    for (const auto &[name, get] : getters) {
        // The comparison is exact, case included.
        if (field == QLatin1String(name))
            return (a.*get)();
    }
    // Marks the test as failed but does not stop it, so a return value is still needed.
    ADD_FAILURE() << "no field " << field.toStdString();
    return {};
}
