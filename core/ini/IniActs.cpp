/*
 * Loads an action INI file into a list of actions, lets callers walk and edit the list, and writes
 * it back or sums it up for an email. Both ways of loading go through read(), which takes the
 * header and then the numbered action sections. Tables of keys and rules drive loading and saving
 * alike, so a key added to a rule table is both read and written. Failures travel up as DV::Error
 * to read(), which turns them into log lines and a false result, while messages about a single
 * action also stay with that action.
 */
#include "IniActs.h"

#include "ComponentLoader.h"
#include "ComponentServer.h"
#include "CoreHelpers.h"
#include "DVComponents.h"
#include "DVError.h"
#include "FileSystem.h"
#include "IniActionSchema.h"
#include "IniFile.h"

using DV::Platform::IniFile;

namespace {

const QString Header = QStringLiteral("Dorvanel");
const QString CrLf = QStringLiteral("\r\n");
// Passed as the default of each lookup, so an absent key can be told from an empty one. A value in
// the file that is exactly "Err" counts as absent too.
const QString MissingMarker = QStringLiteral("Err");
// Sections are tried from Action1 to Action100; later ones are not read.
constexpr int MaxActionSections = 100;
// Marks an error whose messages are already in the load log, so loadAction() does not log them
// again.
constexpr uint32_t ErrActionIniAborted = 41968;
constexpr uint32_t ErrNoObject = 91;
const QString AbortText = QStringLiteral("Aborting Action INI...");

bool isMissingValue(const QString &value)
{
    return value.isEmpty() || value == MissingMarker;
}

// One key of an action section and the field that holds it.
struct ActionKey {
    const char *name;
    // Pointers to the virtual functions of the interface, so the call reaches whichever class
    // implements the action.
    void (DV::IINIAction::*set)(const QString &);
    QString (DV::IINIAction::*get)() const;
};

using A = DV::IINIAction;
constexpr ActionKey ActionTypeKey{"ActionType", &A::SetActionType, &A::ActionType};
constexpr ActionKey SourcePathKey{"SourcePath", &A::SetSourcePath, &A::SourcePath};
constexpr ActionKey FilterKey{"Filter", &A::SetFilter, &A::Filter};
constexpr ActionKey IncludeSubsKey{"IncludeSubs", &A::SetIncludeSubs, &A::IncludeSubs};
constexpr ActionKey SubLevelKey{"SubLevel", &A::SetSubLevel, &A::SubLevel};
constexpr ActionKey AttributesKey{"Attributes", &A::SetFileAttribs, &A::FileAttribs};
constexpr ActionKey OutputFileNameKey{"OutputFileName", &A::SetOutPutFileName, &A::OutPutFileName};
constexpr ActionKey ZipFilesKey{"ZipFiles", &A::SetZipFiles, &A::ZipFiles};
// The name is the text in the file, double F included. Changing it would leave the value in
// existing files unread.
constexpr ActionKey ZipFactorKey{"ZipFFactor", &A::SetZipFactor, &A::ZipFactor};
constexpr ActionKey DestinationPathKey{"DestinationPath", &A::SetDestinationPath, &A::DestinationPath};
constexpr ActionKey AddMissingFoldersKey{"AddMissingFolders", &A::SetAddMissingFolders, &A::AddMissingFolders};
constexpr ActionKey AddMissingFilesKey{"AddMissingFiles", &A::SetAddMissingFiles, &A::AddMissingFiles};
constexpr ActionKey OverrideIfNewerKey{"OverrideIfNewer", &A::SetOverrideIfNewer, &A::OverrideIfNewer};
constexpr ActionKey BackupChangesKey{"BackupChanges", &A::SetBackupChanges, &A::BackupChanges};
constexpr ActionKey FullPathKey{"FullPath", &A::SetListFullPath, &A::ListFullPath};
constexpr ActionKey CompToPathKey{"CompToPath", &A::SetCompToPath, &A::CompToPath};

// How the loader treats a missing value of a key.
struct LoadRule {
    // Required rejects an absent and an empty value, RequiredUnlessEmpty just an absent one.
    // Default replaces an absent value and keeps an empty one: "IncludeSubs=" is stored as empty
    // text, which the getter of IniAct then answers as "0".
    enum Kind { Required, RequiredUnlessEmpty, Default };
    // A reference, so the key must outlive the rule; the constants above live as long as the
    // program.
    const ActionKey &key;
    Kind kind;
    const char *defaultValue = "";
};

// ActionType is not in the table because loadAction() reads it first, to learn whether the section
// exists. The order here is also the order of the error messages.
const LoadRule commonRules[] = {
    {SourcePathKey, LoadRule::Required},
    {FilterKey, LoadRule::Default, ""},
    {AttributesKey, LoadRule::Default, "ARH"},
    {IncludeSubsKey, LoadRule::Default, "0"},
    {SubLevelKey, LoadRule::Default, "0"},
};
const LoadRule snapRules[] = {
    {OutputFileNameKey, LoadRule::Required},
    {ZipFilesKey, LoadRule::Default, "0"},
    {ZipFactorKey, LoadRule::Default, "5"},
};
const LoadRule syncRules[] = {
    {DestinationPathKey, LoadRule::Required},
    {AddMissingFoldersKey, LoadRule::Default, "0"},
    {AddMissingFilesKey, LoadRule::Default, "0"},
    {OverrideIfNewerKey, LoadRule::Default, "1"},
    {BackupChangesKey, LoadRule::Default, "1"},
};
const LoadRule listRules[] = {
    {OutputFileNameKey, LoadRule::Required},
    {FullPathKey, LoadRule::Default, "0"},
};
// The output file may be left empty, but its key must be present.
const LoadRule compRules[] = {
    {CompToPathKey, LoadRule::Required},
    {OutputFileNameKey, LoadRule::RequiredUnlessEmpty},
};

// The keys of each action type, in the order both reading and writing use them.
std::span<const LoadRule> typeRules(const QString &type)
{
    if (type == QLatin1String("Snap"))
        return snapRules;
    if (type == QLatin1String("Sync"))
        return syncRules;
    if (type == QLatin1String("List"))
        return listRules;
    if (type == QLatin1String("Comp"))
        return compRules;
    // An empty span marks an unknown type: loading reports it as an error, and saving writes just
    // the common keys.
    return {};
}

// Saving needs no defaults, so these are plain keys. ActionType leads, and the rest must cover
// commonRules or a loaded value would be lost on saving.
const ActionKey *const savedCommonKeys[] = {&ActionTypeKey, &SourcePathKey, &FilterKey,
                                            &IncludeSubsKey, &SubLevelKey, &AttributesKey};

QString formatIniLine(const QString &key, const QString &value)
{
    return key + QLatin1String(" = ") + value;
}

QString orDefault(const QString &value, const QString &defaultValue)
{
    // An empty value is kept, as it was given on purpose in the file or by expansion.
    return value == MissingMarker ? defaultValue : value;
}

[[noreturn]] void abortWith(QStringList &loadLog, const QStringList &messages)
{
    loadLog.append(messages);
    // The messages go to the log, while the error carries just the fixed text, which read() later
    // adds as the closing line.
    throw DV::Error(ErrActionIniAborted, QStringLiteral("LoadIniErrors"), AbortText);
}

} // namespace

IniActs::IniActs()
{
    DV::Platform::objectCreated();
}

IniActs::~IniActs()
{
    DV::Platform::objectDestroyed();
}

QVariant IniActs::CreateActionInfo(const QString &strType)
{
    return IniActionSchema::records(strType);
}

bool IniActs::LoadIni(const QString &strName)
{
    return read(strName, true, QStringLiteral("LoadIni"));
}

bool IniActs::OpenIni(const QString &strName)
{
    // Values stay unexpanded, so a later SaveIni() does not write expanded text over the
    // placeholders. A file without actions is accepted here, but not by LoadIni().
    return read(strName, false, QStringLiteral("OpenIni"));
}

QString IniActs::ShowEmailDlg()
{
    // The default is stored as well as returned, so a SaveIni() after this call writes "1" instead
    // of an empty value.
    if (m_showEmailDlg.isEmpty())
        m_showEmailDlg = QStringLiteral("1");
    return m_showEmailDlg;
}

bool IniActs::ShowLog() const
{
    // Accepts True and False in any case, otherwise a number: "-1" and " TRUE " are true, while
    // "0.0", an empty text and "yes" are false.
    const QString text = m_showErrLog.trimmed();
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    const double number = text.toDouble(&isNumber);
    return isNumber && number != 0;
}

QVariant IniActs::ErrInfo() const
{
    return m_loadLog.isEmpty() ? QVariant() : QVariant(m_loadLog);
}

void IniActs::MoveFirst()
{
    // The cursor is a 1-based position; 0 stands before the first action.
    m_cursor = m_actions.count() == 0 ? 0 : 1;
}

void IniActs::MoveNext()
{
    // The guard prevents signed overflow, which is undefined behaviour. The end of the list is no
    // limit: with 3 actions and the cursor on 3, two calls lead to 5, and one MovePrev() to 4 is
    // still EOF.
    if (m_cursor < INT32_MAX)
        ++m_cursor;
}

void IniActs::MovePrev()
{
    if (m_cursor > INT32_MIN)
        --m_cursor;
}

void IniActs::MoveLast()
{
    m_cursor = m_actions.count();
}

bool IniActs::IsBOF() const
{
    // An empty list is at both ends at once, so a loop testing either one does not start.
    return m_actions.count() == 0 || m_cursor < 1;
}

bool IniActs::IsEOF() const
{
    return m_actions.count() == 0 || m_cursor > m_actions.count();
}

DV::Ptr<DV::IINIAction> IniActs::Item(int32_t Index) const
{
    return m_actions.item(Index);
}

DV::Ptr<DV::IINIAction> IniActs::ItemViaIdx() const
{
    // A cursor outside the list gives a null reference, so callers test IsBOF() or IsEOF(), or the
    // result.
    return m_actions.item(m_cursor);
}

DV::Ptr<DV::IUnknownBase> IniActs::ItemObjViaIdx() const
{
    return DV::Ptr<DV::IUnknownBase>::query(m_actions.item(m_cursor));
}

int32_t IniActs::Count() const
{
    return m_actions.count();
}

void IniActs::Add(DV::IINIAction *objAction)
{
    if (!objAction)
        throw DV::Error(ErrNoObject, QStringLiteral("IniActs.Add"),
                        QStringLiteral("Object variable or With block variable not set"));
    // Added without a key, so it cannot collide with a loaded section or with another added
    // action.
    m_actions.add(DV::Ptr<DV::IINIAction>(objAction));
}

void IniActs::Delete(int32_t Index)
{
    m_actions.remove(Index);
}

void IniActs::MoveAction(int32_t Index, int32_t lBefore)
{
    m_actions.move(Index, lBefore);
}

void IniActs::ReorderActions(const QVariant &vOrder)
{
    m_actions.reorder(vOrder);
}

QVariant IniActs::ErrStatus() const
{
    // True when the header failed or at least one action holds a message; the loop ends at the
    // first. A file that does not exist sets neither and shows in the result of the load and in
    // ErrInfo().
    bool failed = m_headerFailed;
    for (int32_t i = 1; i <= m_actions.count() && !failed; ++i)
        failed = m_actions.item(i)->ErrMsg().isValid();
    return failed;
}

QString IniActs::ErrInfoString() const
{
    // When the header fails, no action of that read has been loaded, so the log is the source of
    // the text.
    if (m_headerFailed)
        return m_loadLog.join(CrLf);
    QString text;
    for (int32_t i = 1; i <= m_actions.count(); ++i) {
        // An action without errors answers an invalid QVariant, which converts to an empty list
        // and is skipped.
        const QStringList messages = m_actions.item(i)->ErrMsg().toStringList();
        if (messages.isEmpty())
            continue;
        // Gives, for example, "Action 2 Error(s):" and below it each message on its own line,
        // indented by four spaces. The number is the present position, not the section number in
        // the file.
        text += QStringLiteral("Action %1 Error(s):").arg(i) + CrLf + QLatin1String("    ")
            + messages.join(CrLf + QLatin1String("    ")) + CrLf;
    }
    return text;
}

// A read never raises: every failure ends as the last line of the load log.
bool IniActs::read(const QString &strName, bool expand, const QString &source)
{
    try {
        using DV::Platform::FileSystem;
        // A file whose name starts with a dot is treated as not existing.
        if (!FileSystem::fileExists(strName) || FileSystem::fileName(strName).startsWith(QLatin1Char('.')))
            throw DV::Error(DV::ErrBase, source, strName + QLatin1String(" does not exist."));
        // Set before the first value is read, since readValue() already expands the header values.
        if (expand)
            m_expander.setSpecialFolders(&CoreHelpers::GetSpecialFolders);
        const IniFile ini(strName);
        loadTopInfo(ini, expand);
        // The first section without an action type ends the loop, so with Action1 and Action3 in
        // the file only Action1 is loaded.
        for (int number = 1; number <= MaxActionSections; ++number) {
            if (!loadAction(ini, number, expand))
                break;
        }
        if (expand && m_actions.count() == 0)
            throw DV::Error(DV::ErrBase, QStringLiteral("LoadIni"),
                            QLatin1String("No Actions defined for ") + strName + QLatin1Char('.'));
        return true;
    } catch (const DV::Error &error) {
        m_loadLog.append(error.description());
    } catch (const std::exception &error) {
        m_loadLog.append(QString::fromLocal8Bit(error.what()));
    }
    return false;
}

QString IniActs::readValue(const IniFile &ini, const QString &section, const char *key, bool expand,
                           DV::IINIAction *action) const
{
    // The marker goes through expand() like any other value, so the comparisons in the callers
    // rely on it coming back unchanged. The action is null for values read before one exists: the
    // header and the action type.
    const QString value =
        ini.value(section, QLatin1String(key), MissingMarker, DV::Platform::IniBufferSize).trimmed();
    return expand ? m_expander.expand(value, action) : value;
}

void IniActs::loadTopInfo(const IniFile &ini, bool expand)
{
    try {
        m_version = readValue(ini, Header, "Version", expand, nullptr);
        // Version is the one header key that must be present; an empty version passes. The others
        // fall back to a default.
        if (m_version == MissingMarker)
            throw DV::Error(DV::ErrBase, QStringLiteral("LoadTopInfo"),
                            QStringLiteral("Can not access application version."));
        m_errFile = orDefault(readValue(ini, Header, "ErrLog", expand, nullptr), QString());
        m_emailFiles = orDefault(readValue(ini, Header, "EmailFiles", expand, nullptr), QString());
        m_showEmailDlg =
            orDefault(readValue(ini, Header, "ShowEmailWindow", expand, nullptr), QStringLiteral("1"));
        m_showErrLog =
            orDefault(readValue(ini, Header, "ShowLogOnError", expand, nullptr), QStringLiteral("0"));
    } catch (const DV::Error &error) {
        // Makes ErrStatus() true and ErrInfoString() answer the log. The error goes on with its
        // number and source kept and the section named in front of its text.
        m_headerFailed = true;
        throw DV::Error(error.number(), error.source(),
                        QLatin1String("Unable to process [Dorvanel] information") + CrLf
                            + error.description());
    }
}

// False when the section has no action type: the end of the action list.
bool IniActs::loadAction(const IniFile &ini, int number, bool expand)
{
    const QString section = QStringLiteral("Action%1").arg(number);
    DV::Ptr<DV::IINIAction> action;
    try {
        const QString type = readValue(ini, section, ActionTypeKey.name, expand, nullptr);
        // An empty type is not the end of the list: the section is loaded, and loadActionKeys()
        // reports the type as not valid.
        if (type == MissingMarker)
            return false;
        // Logged before the keys are read, so the messages of this action follow under its
        // heading, set off by an empty line.
        m_loadLog << QString()
                  << QLatin1String("Processing ") + section + QLatin1String("  (type = ") + type
                + QLatin1Char(')');
        action = DV::Platform::createObject<DV::IINIAction>(QString::fromLatin1(DV::ProgId_IniAct));
        action->SetActionType(type);
        loadActionKeys(ini, section, *action, expand);
        // Added before its errors are raised, so an action with missing keys stays in the list,
        // where ErrStatus() and ErrInfoString() find it.
        m_actions.add(action, section);
        loadIniErrors(action->ErrMsg());
        return true;
    } catch (const DV::Error &error) {
        // Without an action there is nothing to hold the message, so it passes on to read().
        if (!action)
            throw DV::Error(DV::ErrBase, QStringLiteral("LoadAction"), error.description());
        // The messages were logged by loadIniErrors(). A Snap without SourcePath logs "SourcePath
        // not specified", arrives here, and read() adds just the abort text.
        if (error.number() == ErrActionIniAborted)
            throw DV::Error(DV::ErrBase, QStringLiteral("LoadAction"), AbortText);
        // Any other error, such as a duplicate key, joins the messages collected so far and is
        // logged with them. The error thrown by abortWith() leaves this handler and goes straight
        // to read().
        action->SetErrMsg(error.description());
        abortWith(m_loadLog, action->ErrMsg().toStringList());
    }
}

void IniActs::loadActionKeys(const IniFile &ini, const QString &section, DV::IINIAction &action,
                             bool expand)
{
    // A missing key is noted on the action and reading goes on, so one load reports the missing
    // keys of the section together. The value is set before the next key is read, so the expander
    // is given the action as filled so far.
    const auto readKeys = [&](std::span<const LoadRule> rules) {
        for (const LoadRule &rule : rules) {
            const QString name = QLatin1String(rule.key.name);
            QString value = readValue(ini, section, rule.key.name, expand, &action);
            const bool missing =
                rule.kind == LoadRule::RequiredUnlessEmpty ? value == MissingMarker : isMissingValue(value);
            if (rule.kind == LoadRule::Default)
                value = orDefault(value, QLatin1String(rule.defaultValue));
            else if (missing)
                action.SetErrMsg(name + QLatin1String(" not specified"));
            (action.*rule.key.set)(value);
        }
    };
    readKeys(commonRules);
    const QString type = action.ActionType();
    const std::span<const LoadRule> rules = typeRules(type);
    // The common keys have been read by now, so their messages come first. The second pass over an
    // empty span does nothing.
    if (rules.empty())
        action.SetErrMsg(QStringLiteral("The specified Action Type is not valid"));
    readKeys(rules);
}

void IniActs::loadIniErrors(const QVariant &messages)
{
    if (messages.isValid())
        abortWith(m_loadLog, messages.toStringList());
}

QStringList IniActs::fileLines() const
{
    // The key names must be those loadTopInfo() reads, or a saved header value would not come
    // back.
    QStringList lines{QLatin1Char('[') + Header + QLatin1Char(']'),
                      formatIniLine(QStringLiteral("Version"), m_version),
                      formatIniLine(QStringLiteral("ErrLog"), m_errFile),
                      formatIniLine(QStringLiteral("EmailFiles"), m_emailFiles),
                      formatIniLine(QStringLiteral("ShowEmailWindow"), m_showEmailDlg),
                      formatIniLine(QStringLiteral("ShowLogOnError"), m_showErrLog),
                      QString()};
    for (int32_t i = 1; i <= m_actions.count(); ++i) {
        const DV::Ptr<DV::IINIAction> action = m_actions.item(i);
        // Numbered by position, not by the key the action was loaded with. After a delete or a
        // move the sections still run from 1 without a gap, which loading needs to reach the last
        // one.
        lines.append(QStringLiteral("[Action%1]").arg(i));
        for (const ActionKey *key : savedCommonKeys)
            lines.append(formatIniLine(QLatin1String(key->name), ((*action).*key->get)()));
        // Just the key and the getter of a rule are used; defaults are not applied on saving. A
        // checked option is written as its getter answers it, so a SubLevel of "12" held by an
        // IniAct is saved as "0".
        for (const LoadRule &rule : typeRules(action->ActionType()))
            lines.append(formatIniLine(QLatin1String(rule.key.name), ((*action).*rule.key.get)()));
        lines.append(QString());
    }
    return lines;
}

bool IniActs::SaveIni(const QString &strName)
{
    const QStringList lines = fileLines();
    // A line break inside a value would be read back as a further key or section. The lines are
    // checked before the write begins, so a rejected save does not touch the file. The message
    // names the key, the text before the first "=", and leaves out the value. Unlike loading, this
    // raises to the caller.
    for (const QString &line : lines) {
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            throw DV::Error(DV::ErrBase, QStringLiteral("SaveIni"),
                            QStringLiteral("A value holds a line break: ") + line.section(QLatin1Char('='), 0, 0).trimmed());
    }
    CoreHelpers::WriteTxtFile(strName, lines);
    return true;
}

void IniActs::addEmailFileEntry(QStringList &lines, QStringList &attachments, const QString &path)
{
    QString text = path;
    // A missing file is still listed, marked as such, but not attached.
    if (DV::Platform::FileSystem::fileExists(path))
        attachments.append(path);
    else
        text += QLatin1String(" (missing)");
    lines.append(QLatin1String("    ") + text);
}

QVariant IniActs::EmailInfo()
{
    try {
        QStringList lines{QStringLiteral("Requested files")};
        QStringList attachments;
        for (int32_t i = 1; i <= m_actions.count(); ++i) {
            const DV::Ptr<DV::IINIAction> action = m_actions.item(i);
            const QString type = action->ActionType();
            lines << QString() << QStringLiteral("Action %1 - ").arg(i) + type;
            if (type == QLatin1String("Snap")) {
                addEmailFileEntry(lines, attachments, action->OutPutFileName());
                // The zip is expected besides the snapshot file, so such an action gives two
                // entries.
                if (action->ZipFiles() == QLatin1String("1"))
                    addEmailFileEntry(lines, attachments, CoreHelpers::ZipNameFor(action->OutPutFileName()));
            } else if (type == QLatin1String("Sync")) {
                QString folder = action->DestinationPath();
                // Both "/data/out" and "/data/out/" lead to "/data/out/SyncLog.txt".
                if (!folder.endsWith(QLatin1Char('/')))
                    folder += QLatin1Char('/');
                addEmailFileEntry(lines, attachments, folder + QLatin1String("SyncLog.txt"));
            } else if (type == QLatin1String("List")) {
                addEmailFileEntry(lines, attachments, action->OutPutFileName());
            } else {
                lines.append(QStringLiteral("    No files produced"));
            }
        }
        // Two elements: the text lines and the paths to attach, the second an invalid QVariant
        // when no file was found.
        return QVariantList{lines, attachments.isEmpty() ? QVariant() : QVariant(attachments)};
    } catch (const std::exception &) {
        // A failure gives an invalid QVariant instead of a half-built list, and nothing is logged.
        return {};
    }
}
