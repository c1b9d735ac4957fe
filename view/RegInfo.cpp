/*
 * Keeps the program's settings in fields and moves them to and from the registry component. One
 * table ties each stored name to its default text and its field, and both Load and SaveRows walk
 * it, so a setting is added by adding a row. The component is created in the constructor; if that
 * fails the object still exists, but Load and Save throw. Plain values are stored under the
 * settings key, while each list has a subkey of its own. A few addresses are read on demand and
 * stay outside the table.
 */
#include "RegInfo.h"

#include "ComponentLoader.h"
#include "DVComponents.h"
#include "MessageBoxes.h"

#include <limits>
#include <variant>

namespace {

// The "TextViewer" row of the table repeats this text as its default, so change both together.
const QString kDefaultTextViewer = QStringLiteral("xdg-open");
// The default that earlier settings stored; it reads as today's default.
const QString kFormerDefaultViewer = QStringLiteral("Notepad.exe");

using Field = std::variant<bool RegInfo::*, int16_t RegInfo::*, int32_t RegInfo::*, QString RegInfo::*,
                           QStringList RegInfo::*>;

DV::Error conversionError(const QString &name, const QString &text)
{
    return DV::Error(13, QStringLiteral("RegInfo"),
                     QStringLiteral("Type mismatch: value \"%1\" holds \"%2\"").arg(name, text));
}

// Accepts True and False in any case, as Save writes them, and numbers, as the table's defaults
// are written: "-1" and "1" are true, "0" is false. Any other text, the empty one included,
// throws.
bool toBool(const QString &name, const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = t.toDouble(&ok);
    if (!ok)
        throw conversionError(name, text);
    return number != 0;
}

template <typename Int>
Int toInt(const QString &name, const QString &text)
{
    bool ok = false;
    // Read as 64 bits first, so that a number too large for the field can be told from text that
    // is no number.
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw conversionError(name, text);
    // Without this check the cast would change the value: 40000 does not fit an int16_t field,
    // whose limit is 32767, and so throws.
    if (number < std::numeric_limits<Int>::min() || number > std::numeric_limits<Int>::max())
        throw DV::Error(6, QStringLiteral("RegInfo"), QStringLiteral("Overflow: value \"%1\"").arg(name));
    return Int(number);
}

} // namespace

// One stored setting: its value name (or list subkey), its default text and its field.
struct RegInfo::Row {
    // Used exactly as written for both reading and writing, trailing blanks included. Renaming a
    // row cuts it off from the value already stored.
    const char *name;
    // Goes through the same conversion as stored text, so it must be valid for the type of the
    // field. List rows do not use it.
    const char *defaultText;
    Field field;
};

// Returns the table that Load and Save share and puts its length in count. The table is static, so
// pointers to its rows stay valid after the call.
const RegInfo::Row *RegInfo::rows(size_t &count)
{
    static const Row table[] = {
        {"History Count", "10", &RegInfo::m_histCount},
        {"ViewLogOnCreate", "0", &RegInfo::m_viewLog},
        {"ViewINILogOnComplete", "0", &RegInfo::m_viewIniLog},
        {"ShowToolbar", "-1", &RegInfo::m_showToolbar},
        {"ShowLegend", "-1", &RegInfo::m_showLegend},
        {"ShowDiffOnly", "0", &RegInfo::m_showDiffOnly},
        {"PrinterFriendlyColor", "0", &RegInfo::m_printerFriendly},
        {"WriteableOnCopy", "0", &RegInfo::m_writeable},
        {"LastSnpLoc", "", &RegInfo::m_lastSnpLoc},
        {"LastINILoc", "", &RegInfo::m_lastIniLoc},
        {"ValidateINIOnSave", "1", &RegInfo::m_validateIniOnSave},
        {"INIErrFile", "%TMP%/IniErr.log", &RegInfo::m_iniErrFile},
        {"INIShowErrLog", "0", &RegInfo::m_iniShowErrLog},
        {"INIEmailFiles", "", &RegInfo::m_iniEmailFiles},
        {"INIShowEmailDlg", "1", &RegInfo::m_iniShowEmailDlg},
        {"IncludeSubfolders", "0", &RegInfo::m_subfolders},
        {"SubfolderLevel", "0", &RegInfo::m_subLevel},
        {"FileAttributes ", "ARH", &RegInfo::m_fileAttribs},
        {"VersionExtensions", "exe,dll,ocx,tlb", &RegInfo::m_verExts},
        {"Size", "-1", &RegInfo::m_size},
        {"Date", "-1", &RegInfo::m_modDate},
        {"Version", "-1", &RegInfo::m_ver},
        {"Attribute", "0", &RegInfo::m_attrib},
        {"IncludeLeftMissing", "-1", &RegInfo::m_incMisLft},
        {"IncludeRightMissing", "-1", &RegInfo::m_incMisRgt},
        {"SyncSide", "0", &RegInfo::m_syncSide},
        {"SyncFolders", "-1", &RegInfo::m_syncFoldrs},
        {"SyncFiles", "-1", &RegInfo::m_syncFiles},
        {"SyncOverwrite", "-1", &RegInfo::m_syncOver},
        {"SyncBackup", "-1", &RegInfo::m_syncBackup},
        {"Left Side List", "", &RegInfo::m_leftSideList},
        {"Right Side List", "", &RegInfo::m_rightSideList},
        {"Left Cmp List", "", &RegInfo::m_leftCmpList},
        {"Right Cmp List", "", &RegInfo::m_rightCmpList},
        {"Filter List", "", &RegInfo::m_filterList},
        {"TextViewer", "xdg-open", &RegInfo::m_textViewer},
        {"ZipFiles", "0", &RegInfo::m_zipFiles},
        {"ZipFactor", "5", &RegInfo::m_zipRatio},
    };
    count = std::size(table);
    return table;
}

// A failure to create the component is shown but not thrown. The description is kept so that a
// later Load or Save can say why it cannot work. Since the message may appear during construction,
// an observer or unattended run has to be set up beforehand.
RegInfo::RegInfo()
{
    try {
        m_tarvex = DV::Platform::createObject<DV::ITarvex>(QString::fromLatin1(DV::ProgId_Tarvex));
    } catch (const DV::Error &e) {
        m_creationError = e.description();
        MessageBoxes::critical(QStringLiteral("Dorvanel"),
                               QStringLiteral("Can not Create Tarvex\n") + e.description());
    }
}

RegInfo::~RegInfo() = default;

// For values the program can do without: a missing component or a failed read gives an empty
// string, where Load would throw.
QString RegInfo::ReadOptionalValue(const QString &name) const
{
    if (!m_tarvex)
        return {};
    try {
        return m_tarvex->ReadValue(DV::HiveCurrentUser, SettingsKey, name, QString()).toString();
    } catch (const DV::Error &) {
        return {};
    }
}

// Read from the component on each call, so a changed value takes effect without a new Load, and
// Save does not write it.
QString RegInfo::WebHelpAddress() const
{
    return ReadOptionalValue(QStringLiteral("WebHelpAddress"));
}

QString RegInfo::FeedbackAddress() const
{
    return ReadOptionalValue(QStringLiteral("FeedbackAddress"));
}

QString RegInfo::WebSiteAddress() const
{
    return ReadOptionalValue(QStringLiteral("WebSiteAddress"));
}

void RegInfo::Load()
{
    // Stays false unless every row was read. An exception on the way leaves the rows before it
    // with new values and the later ones with their old values.
    m_loaded = false;
    if (!m_tarvex)
        throw DV::Error(91, QStringLiteral("RegInfo"),
                        QStringLiteral("The registry component is not available: ") + m_creationError);
    size_t count = 0;
    const Row *table = rows(count);
    for (size_t i = 0; i < count; ++i) {
        const Row &row = table[i];
        const QString name = QString::fromLatin1(row.name);
        // Lists are read from a subkey with all its values, so they are dealt with before the
        // single value read below.
        if (auto list = std::get_if<QStringList RegInfo::*>(&row.field)) {
            this->*(*list) = ReadList(m_tarvex->ReadAllValues(DV::HiveCurrentUser, SettingsKey + u'\\' + name));
            continue;
        }
        const QString text = m_tarvex->ReadValue(DV::HiveCurrentUser, SettingsKey, name,
                                                 QString::fromLatin1(row.defaultText)).toString();
        // The field's type picks the conversion at compile time. No branch exists for a list,
        // since list rows have already been skipped.
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(this->*member)>;
                if constexpr (std::is_same_v<T, bool>)
                    this->*member = toBool(name, text);
                else if constexpr (std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t>)
                    this->*member = toInt<T>(name, text);
                else if constexpr (std::is_same_v<T, QString>)
                    this->*member = text;
            },
            row.field);
    }
    m_loaded = true;
}

void RegInfo::Save()
{
    if (!m_tarvex)
        throw DV::Error(91, QStringLiteral("RegInfo"),
                        QStringLiteral("The registry component is not available: ") + m_creationError);
    size_t count = 0;
    const Row *table = rows(count);
    // Pointers are sorted here instead of rows, because the table is constant.
    std::vector<const Row *> order;
    for (size_t i = 0; i < count; ++i)
        order.push_back(&table[i]);
    // The indexes are positions in the table, so a row inserted ahead of these two would change
    // which pair is swapped.
    std::swap(order[1], order[2]); // "ViewINILogOnComplete" goes before "ViewLogOnCreate"
    // The callback refers to the local order, so it must run before Save returns. The whole set of
    // rows is written inside one batch.
    m_tarvex->WriteBatch(DV::HiveCurrentUser, [&] { SaveRows(order); });
}

// Writes each field in the form Load can read back. An error from a single value goes up to the
// caller and ends the loop, while SaveList swallows its own errors.
void RegInfo::SaveRows(const std::vector<const Row *> &order)
{
    for (const Row *row : order) {
        const QString name = QString::fromLatin1(row->name);
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(this->*member)>;
                const T &value = this->*member;
                if constexpr (std::is_same_v<T, QStringList>)
                    SaveList(SettingsKey + u'\\' + name, value);
                else if constexpr (std::is_same_v<T, bool>)
                    m_tarvex->WriteValue(DV::HiveCurrentUser, SettingsKey, name,
                                         value ? QStringLiteral("True") : QStringLiteral("False"));
                else if constexpr (std::is_same_v<T, QString>)
                    m_tarvex->WriteValue(DV::HiveCurrentUser, SettingsKey, name, value);
                else
                    m_tarvex->WriteValue(DV::HiveCurrentUser, SettingsKey, name, QString::number(value));
            },
            row->field);
    }
}

// Not const, because an empty value is replaced in the field itself; the next Save then stores
// "ARH".
QString RegInfo::FileAttribs()
{
    if (m_fileAttribs.isEmpty())
        m_fileAttribs = QStringLiteral("ARH");
    return m_fileAttribs;
}

// Replaces an empty or former default only in the answer. The field keeps what was loaded, and
// Save writes that back.
QString RegInfo::TextViewer() const
{
    if (m_textViewer.isEmpty() || m_textViewer.compare(kFormerDefaultViewer, Qt::CaseInsensitive) == 0)
        return kDefaultTextViewer;
    return m_textViewer;
}

void RegInfo::SaveList(const QString &key, const QStringList &list)
{
    // Old items go first, or a shorter list would keep the tail of the longer one: saving three
    // entries over five would leave Item3 and Item4 behind. A failed delete, for instance of a key
    // that does not exist yet, does not stop the save.
    try {
        m_tarvex->DeleteKey(DV::HiveCurrentUser, key);
    } catch (const DV::Error &) {
    }
    for (qsizetype i = 0; i < list.size(); ++i) {
        // Caught for each item, so one failed write does not cost the rest of the list.
        try {
            m_tarvex->WriteValue(DV::HiveCurrentUser, key, QStringLiteral("Item%1").arg(i), list[i]);
        } catch (const DV::Error &) {
        }
    }
}

// Takes a list of name and value pairs and keeps the values in the order given, without looking at
// the names. A pair without a value adds an empty string, and a reply that is no list gives an
// empty result.
QStringList RegInfo::ReadList(const QVariant &pairs)
{
    QStringList list;
    for (const QVariant &pair : pairs.toList()) {
        const QVariantList nameAndValue = pair.toList();
        list << (nameAndValue.size() > 1 ? nameAndValue[1].toString() : QString());
    }
    return list;
}
