/*
 * Keeps option text as it was set and checks it when it is read: the option getters pass the
 * stored text through ValidateChoice with their own table and default.
 */
#include "IniAct.h"

#include "ComponentServer.h"

namespace {

constexpr const char *yesNo[] = {"0", "1"};
constexpr const char *digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
// The whole text must match, so "AHR" is not "ARH" and reads as the default.
constexpr const char *attributeSets[] = {"AR", "ARH", "ARHS"};

} // namespace

IniAct::IniAct()
{
    DV::Platform::objectCreated();
}

IniAct::~IniAct()
{
    DV::Platform::objectDestroyed();
}

// Only an exact member passes, compared case-sensitively.
QString IniAct::ValidateChoice(std::span<const char *const> allowed, const QString &value,
                               const char *defaultValue)
{
    for (const char *choice : allowed) {
        if (value == QLatin1String(choice))
            return value;
    }
    // The stored text stays as it is: a level of "12" matches no digit, so SubLevel() answers "0"
    // while m_subLevel keeps "12".
    return QLatin1String(defaultValue);
}

QString IniAct::IncludeSubs() const
{
    return ValidateChoice(yesNo, m_includeSubs, "0");
}

QString IniAct::SubLevel() const
{
    return ValidateChoice(digits, m_subLevel, "0");
}

QString IniAct::FileAttribs() const
{
    return ValidateChoice(attributeSets, m_fileAttribs, "ARH");
}

void IniAct::SetErrMsg(const QVariant &vErr)
{
    m_errMsg.append(vErr.toString());
}

QVariant IniAct::ErrMsg() const
{
    // An invalid QVariant means no errors; IniActs tests isValid() to decide whether a load
    // failed.
    return m_errMsg.isEmpty() ? QVariant() : QVariant(m_errMsg);
}

QString IniAct::AddMissingFolders() const
{
    return ValidateChoice(yesNo, m_addMissingFolders, "0");
}

QString IniAct::AddMissingFiles() const
{
    return ValidateChoice(yesNo, m_addMissingFiles, "1");
}

QString IniAct::OverrideIfNewer() const
{
    return ValidateChoice(yesNo, m_overrideIfNewer, "1");
}

QString IniAct::BackupChanges() const
{
    return ValidateChoice(yesNo, m_backupChanges, "1");
}

QString IniAct::ZipFiles() const
{
    return ValidateChoice(yesNo, m_zipFiles, "0");
}

QString IniAct::ZipFactor() const
{
    return ValidateChoice(digits, m_zipFactor, "5");
}
