/*
 * Builds the description of the editable fields of an action as nested QVariantLists. records()
 * starts with the fields shared by the action types and lets one append function add those of the
 * given type. Each field goes through record(), which fixes the layout, so the position of a value
 * inside a record is what gives it its meaning.
 */
#include "IniActionSchema.h"

#include <QStringList>

#include <initializer_list>

namespace {

// The value comes first and its label follows in braces.
QVariantList choicesNoYes()
{
    return {QStringLiteral("0 {No}"), QStringLiteral("1 {Yes}")};
}

// The help lines are passed one by one and joined with CR LF into a single text.
QVariant record(const char *key, const char *defaultValue, std::initializer_list<const char *> help,
                IniActionSchema::Kind kind, const QVariantList &choices = {})
{
    QStringList lines;
    for (const char *line : help)
        lines.append(QString::fromLatin1(line));
    // Fixed order: key, default, help, kind. Readers find these by index, so a new field belongs
    // at the end.
    QVariantList fields{QString::fromLatin1(key), QString::fromLatin1(defaultValue),
                        lines.join(QLatin1String("\r\n")), QVariant::fromValue(qint16(kind))};
    // A Choice record has five fields, the others four. The QVariant wrapper keeps the choices
    // together as one nested element; appending the bare list would add its elements one by one.
    if (kind == IniActionSchema::Choice)
        fields.append(QVariant(choices));
    return fields;
}

void appendCommon(QVariantList &records)
{
    // Ten choices: "0 (All)", then "1" to "9", the same digits IniAct accepts for SubLevel.
    QVariantList levels{QStringLiteral("0 (All)")};
    for (int level = 1; level <= 9; ++level)
        levels.append(QString::number(level));
    // The keys must match the names in the key table of IniActs.cpp, or a value edited under this
    // key would not be found on loading.
    records << record("SourcePath", "", {"Required", "Must specify the source path to proceed"},
                      IniActionSchema::FolderPath)
            << record("Filter", "", {"Default Value = ''", "Bank is the same as *.*, All files"},
                      IniActionSchema::FreeText)
            << record("IncludeSubs", "0",
                      {"Default Value = 0", "0 = Do not include subfolders", "1 = Include subfolders"},
                      IniActionSchema::Choice, choicesNoYes())
            << record("SubLevel", "0", {"Default Value = 0", "0 = All Levels", "Else 1-9 Levels"},
                      IniActionSchema::Choice, levels)
            << record("Attributes", "ARH",
                      {"Default Value = ARH", "Include files with the specified attributes",
                       "A= archive, R=read only, H=hidden, S=system"},
                      IniActionSchema::Choice,
                      {QStringLiteral("AR"), QStringLiteral("ARH"), QStringLiteral("ARHS")});
}

void appendList(QVariantList &records)
{
    records << record("OutputFileName", "", {"Required", "Specify location to save file list"},
                      IniActionSchema::FilePath)
            << record("FullPath", "1",
                      {"Default Value = 1", "0 = Will use relative paths",
                       "1 = Full path will be included"},
                      IniActionSchema::Choice,
                      {QStringLiteral("0 {Relative Path}"), QStringLiteral("1 {Full Path}")});
}

void appendSync(QVariantList &records)
{
    // The one path field here with a non-empty default, a text to be replaced by a real path.
    records << record("DestinationPath", "My Path", {"Required", "Specify the path to be updated"},
                      IniActionSchema::FolderPath)
            << record("AddMissingFolders", "0",
                      {"Default Value = 0", "0 = Will not add missing subfolders",
                       "1 = Will add missing subfolders"},
                      IniActionSchema::Choice, choicesNoYes())
            << record("AddMissingFiles", "1",
                      {"Default Value = 1", "0 = Will not add missing files to folder",
                       "1 = Will add missing files to folder"},
                      IniActionSchema::Choice, choicesNoYes())
            << record("OverrideIfNewer", "1",
                      {"Default Value = 1", "0 = Unconditionally override existing file",
                       "1 = Only override if newer"},
                      IniActionSchema::Choice, choicesNoYes())
            << record("BackupChanges", "1",
                      {"Default Value = 1", "0 = Will not backup files", "1 = Will backup files"},
                      IniActionSchema::Choice, choicesNoYes());
}

void appendSnap(QVariantList &records)
{
    // The choices are the integers 0 to 9, not texts as in the other choice lists.
    QVariantList factors;
    for (int factor = 0; factor <= 9; ++factor)
        factors.append(factor);
    records << record("OutputFileName", "", {"Required:  Must specify location to save snapshot file"},
                      IniActionSchema::FilePath)
            << record("ZipFiles", "0",
                      {"Default Value = 0", "0 = Do not create a zip file", "1 = Create a zip file"},
                      IniActionSchema::Choice, choicesNoYes())
            << record("ZipFFactor", "5",
                      {"Default Value = 5 (Medium compression)", "Valid range is 0-9",
                       "(where 0 is no compression, 9 is the maximum)"},
                      IniActionSchema::Choice, factors);
}

} // namespace

QVariantList IniActionSchema::records(const QString &actionType)
{
    QVariantList result;
    appendCommon(result);
    if (actionType == QLatin1String("List"))
        appendList(result);
    else if (actionType == QLatin1String("Sync"))
        appendSync(result);
    else if (actionType == QLatin1String("Snap"))
        appendSnap(result);
    // A type that matches no branch, the empty one included, gets the common records alone.
    return result;
}
