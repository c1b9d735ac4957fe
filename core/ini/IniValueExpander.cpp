/*
 * Turns the raw text of an INI value into its final text in two passes: a registry reference is
 * first swapped for the stored value, then the variables in the result are replaced. A failure in
 * the registry pass carries the message of the stage it reached, and expand either raises it or
 * hands it to the action. The folder list is fetched on first use and kept until a new source is
 * set, whereas the date source is asked again for each value that names a date.
 */
#include "IniValueExpander.h"

#include "ComponentLoader.h"
#include "DVComponents.h"
#include "DVError.h"
#include "ITarvex.h"

#include <QRegularExpression>

namespace {

constexpr qsizetype HivePrefixLength = 4;
constexpr const char *hivePrefixes[] = {"HKLM", "HKCU", "HKUR", "HKCR", "HKPD", "HKCC", "HKDD"};

QString twoDigits(int number)
{
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString fourDigits(int number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

} // namespace

QString IniValueExpander::expand(QString value, DV::IINIAction *action) const
{
    try {
        // Must come before the variables are replaced, so that a stored value may itself hold
        // variables: %TMP%/run_%DATE2%.log read from the registry is still expanded. The check
        // also changes value, and later messages therefore show the hive in capitals.
        if (isRegistryReference(value))
            value = registryValue(value);
        return replaceVariables(value);
    } catch (const DV::Error &error) {
        // A header value has no action to keep the message, so its failure has to reach the
        // caller.
        if (!action)
            throw;
        action->SetErrMsg(error.description());
        return {};
    }
}

// Upper-cases the hive prefix of a reference in place.
bool IniValueExpander::isRegistryReference(QString &value)
{
    // At least six characters are needed, so the five of "HKCU|" stay plain text.
    if (value.size() <= HivePrefixLength + 1)
        return false;
    const QString prefix = value.first(HivePrefixLength).toUpper();
    for (const char *hive : hivePrefixes) {
        // The character after the prefix is not looked at here. "HKCUX|a|b" therefore counts as a
        // reference and fails later, when the hive name is resolved.
        if (prefix == QLatin1String(hive)) {
            value.replace(0, HivePrefixLength, prefix);
            return true;
        }
    }
    return false;
}

QString IniValueExpander::registryValue(const QString &reference)
{
    // Updated ahead of each step, so that the handler at the end can report the step that failed,
    // whatever kind of exception ended it.
    QString stage = QStringLiteral("Can not create Tarvex");
    try {
        const auto tarvex =
            DV::Platform::createObject<DV::ITarvex>(QString::fromLatin1(DV::ProgId_Tarvex));

        stage = QStringLiteral("Invalid Registry Hive in ") + reference;
        const QStringList parts = reference.split(QLatin1Char('|'));
        // The hive name is not trimmed, unlike the key path and value name below: "HKCU |" fails,
        // while "HKCU| key | name" works.
        const int32_t hive = tarvex->HiveFromName(parts[0]);
        if (hive == -1)
            throw DV::Error(DV::ErrBase, QString(), stage);

        stage = QStringLiteral("Registry string is incomplete... ") + reference;
        // Parts after the third are ignored, so "HKCU|key|name|more" reads the same value as
        // "HKCU|key|name".
        if (parts.size() < 3)
            throw DV::Error(DV::ErrBase, QString(), stage);
        const QString keyPath = parts[1].trimmed();
        const QString valueName = parts[2].trimmed();

        stage = QStringLiteral("Can not read Registry for ") + reference;
        const QString text =
            tarvex->ReadValue(hive, keyPath, valueName, QStringLiteral("Err")).toString();
        // The default passed to ReadValue doubles as the sign of a missing value. A stored text
        // "Err" is thus refused too, while a stored empty text passes.
        if (text == QLatin1String("Err"))
            throw DV::Error(DV::ErrBase, QString(), stage);
        return text;
    } catch (const std::exception &) {
        throw DV::Error(DV::ErrBase, QStringLiteral("GetINIRegValue"), stage);
    }
}

const QStringList &IniValueExpander::specialFolders() const
{
    // An empty list is cached as well, so the source is asked once even when it gives nothing.
    if (!m_specialFolders)
        m_specialFolders = m_folderSource ? m_folderSource() : QStringList();
    return *m_specialFolders;
}

QString IniValueExpander::replaceVariables(QString value) const
{
    // The test comes first so that a value without these variables never asks for the folders.
    // Names match in capitals only; %tmp% stays as it is.
    static const QRegularExpression folderVariable(QStringLiteral("%(WIN|SYS|TMP)%"));
    if (value.contains(folderVariable)) {
        // value() gives an empty text for a position the list lacks, so a short or empty list
        // removes the variable and raises nothing.
        value.replace(QLatin1String("%WIN%"), specialFolders().value(0));
        value.replace(QLatin1String("%SYS%"), specialFolders().value(1));
        value.replace(QLatin1String("%TMP%"), specialFolders().value(2));
    }
    if (value.contains(QLatin1String("%DATE%"))) {
        const QDate today = m_today();
        // Month, day, year: 5 March 2026 gives 03052026. The closing percent sign keeps this from
        // touching %DATE2%.
        value.replace(QLatin1String("%DATE%"),
                      twoDigits(today.month()) + twoDigits(today.day()) + fourDigits(today.year()));
    }
    if (value.contains(QLatin1String("%DATE2%"))) {
        const QDate today = m_today();
        // Year, month, day: the same date gives 20260305.
        value.replace(QLatin1String("%DATE2%"),
                      fourDigits(today.year()) + twoDigits(today.month()) + twoDigits(today.day()));
    }
    return value;
}
