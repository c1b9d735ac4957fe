/*
 * Maps hives to text files and serves registry reads and writes from a parsed copy of each file. A
 * read first calls refresh, which parses the file again when its stamp has changed. A write goes
 * through modify or batch: both take the lock, load the current file, change m_keys in memory and
 * hand the whole text to SaveFile. m_index holds positions in m_keys, so the two must change
 * together. Lines that are not string values travel beside the values as kept lines, and serialise
 * merges them back by position.
 */
#include "RegistryStore.h"

#include "DVError.h"
#include "FileLock.h"
#include "ITarvex.h"
#include "NativeName.h"
#include "SaveFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>

namespace DV::Platform {

namespace {

QString normalisedKey(const QString &keyPath)
{
    QString path = keyPath.trimmed();
    while (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    while (path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

QString configFolder()
{
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    const QString base = xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config")
                                       : QString::fromLocal8Bit(xdg);
    return base + QStringLiteral("/dorvanel");
}

// Must stay the inverse of unquoted. Line breaks have to be escaped because parse splits the file
// at each newline before it looks at quotes.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the closing quote.
QString unquoted(const QString &text, qsizetype &pos)
{
    QString out;
    for (++pos; pos < text.size(); ++pos) {
        const QChar c = text[pos];
        if (c == QLatin1Char('"')) {
            ++pos;
            break;
        }
        // A backslash pair is consumed as one unit, so the path C:\new, stored as "C:\\new", comes
        // back with its backslash and letter n and not with a line break. A backslash at the very
        // end of the text stands for itself.
        if (c == QLatin1Char('\\') && pos + 1 < text.size()) {
            const QChar n = text[++pos];
            out += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('r') ? QChar('\r') : n;
        } else {
            out += c;
        }
    }
    return out;
}

// Makes the folder and the missing ones above it, readable by the user alone.
bool makePrivateFolders(const QString &folder)
{
    // For "/a/b" the loop makes "/a" and the last call makes "/a/b". The search starts at index 1
    // because the leading slash would give an empty name, which mkdir refuses. Folders that exist
    // already keep their mode.
    const QByteArray native = NativeName::encode(folder);
    for (qsizetype slash = native.indexOf('/', 1); slash >= 0; slash = native.indexOf('/', slash + 1)) {
        if (::mkdir(native.left(slash).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return ::mkdir(native.constData(), 0700) == 0 || errno == EEXIST;
}

[[noreturn]] void fail(const QString &what, const QString &path)
{
    throw Error(ErrBase, QStringLiteral("Registry"), what + QStringLiteral(": ") + path);
}

} // namespace

// An empty key path names the root itself. With the root "HKEY_CURRENT_USER\Software\Classes", the
// path "\.txt" gives "HKEY_CURRENT_USER\Software\Classes\.txt".
QString RegistryStore::Location::qualified(const QString &keyPath) const
{
    const QString path = normalisedKey(keyPath);
    return path.isEmpty() ? root : root + QLatin1Char('\\') + path;
}

RegistryStore::Location RegistryStore::forHive(int32_t hive)
{
    // The map owns the stores and never drops one, so the pointers handed out stay valid until the
    // program's static objects are destroyed. The mutex covers this map, not what a store does
    // later.
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<RegistryStore>> stores;
    const std::lock_guard lock(mutex);

    QString file;
    QString root;
    bool readOnly = false;
    switch (hive) {
    case HiveCurrentUser:
        file = configFolder() + QStringLiteral("/user.reg");
        root = QStringLiteral("HKEY_CURRENT_USER");
        break;
    case HiveClassesRoot:
        // The same file as for the current user, hence the same store: a change made through one
        // hive is seen through the other, and one batch can cover both.
        file = configFolder() + QStringLiteral("/user.reg");
        root = QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes");
        break;
    case HiveLocalMachine:
        root = QStringLiteral("HKEY_LOCAL_MACHINE");
        // The system-wide file wins when it exists, and writes to it are refused in beginChanges.
        // Without it the hive lives in the user's own folder and can be written.
        if (QFile::exists(QStringLiteral("/etc/dorvanel/system.reg"))) {
            file = QStringLiteral("/etc/dorvanel/system.reg");
            readOnly = true;
        } else {
            file = configFolder() + QStringLiteral("/system.reg");
        }
        break;
    default:
        return {};
    }
    // XDG_CONFIG_HOME may change between calls (tests), so stores are keyed by file.
    auto &slot = stores[file];
    if (!slot)
        slot = std::make_unique<RegistryStore>(file, readOnly);
    return {slot.get(), root};
}

RegistryStore::RegistryStore(QString filePath, bool readOnly)
    : m_filePath(std::move(filePath)), m_readOnly(readOnly)
{
}

RegistryStore::~RegistryStore() = default;

void RegistryStore::refresh()
{
    // The stamp is taken before the file is read. If the file is replaced in between, the stored
    // stamp is the old one and the next refresh reads again. The inode is part of it because a
    // save renames a new file into place, which size and time alone might not show.
    struct stat info {};
    Stamp stamp;
    if (::stat(QFile::encodeName(m_filePath).constData(), &info) == 0)
        stamp = {info.st_size, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                 quint64(info.st_ino)};
    if (stamp == m_stamp)
        return;
    m_stamp = stamp;
    m_keys.clear();
    m_index.clear();
    m_preamble.clear();
    QFile file(m_filePath);
    if (stamp.size >= 0 && file.open(QIODevice::ReadOnly))
        parse(file.readAll());
}

void RegistryStore::parse(const QByteArray &bytes)
{
    Key *current = nullptr;
    bool header = true;
    for (QByteArray rawLine : bytes.split('\n')) {
        if (rawLine.endsWith('\r'))
            rawLine.chop(1);
        const QString text = QString::fromUtf8(rawLine);
        const QString line = text.trimmed();
        // Only the first line can be the header. It is dropped here because serialise writes it
        // afresh; any other first line is treated like the rest.
        if (std::exchange(header, false) && line == QLatin1String("REGEDIT4"))
            continue;
        QList<KeptLine> *kept = current ? &current->kept : nullptr;
        // This test comes before those for sections and empty lines, so that the rest of a
        // continued value is never taken for either. A line ending in "hex:01,\" followed by "
        // 02" becomes one kept line with a newline inside. The joined text is tested again on the
        // next round, so a value may run over many lines.
        if (kept && !kept->isEmpty() && kept->last().text.endsWith(QLatin1Char('\\'))) {
            kept->last().text += QLatin1Char('\n') + text; // a value continued on the next line
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            const QString section = line.mid(1, line.lastIndexOf(QLatin1Char(']')) - 1);
            current = nullptr;
            const QString path = normalisedKey(section);
            if (path.isEmpty())
                continue;
            // A section that appears twice, in whatever letter case, is merged into its first
            // appearance, so each path has one entry in m_keys and m_index.
            if (Key *existing = findKey(path)) {
                current = existing;
            } else {
                m_keys.append({path, {}, {}});
                m_index.insert(path.toLower(), m_keys.size() - 1);
                current = &m_keys.last();
            }
            continue;
        }
        if (line.isEmpty())
            continue;
        if (!current) {
            m_preamble.append(text);
            continue;
        }
        std::optional<QString> name;
        qsizetype pos = 0;
        if (line.startsWith(QLatin1Char('@'))) {
            name = QString();
            pos = 1;
        } else if (line.startsWith(QLatin1Char('"'))) {
            name = unquoted(line, pos);
        }
        // Without a name directly followed by "=", the line is kept with no name, so takeKeptValue
        // never replaces it. Its position is the number of values read so far in this key.
        if (!name || pos >= line.size() || line[pos] != QLatin1Char('=')) {
            current->kept.append({text, std::nullopt, current->values.size()});
            continue;
        }
        ++pos;
        // Only quoted data becomes a value. Other data, such as dword:00000001, is kept as text
        // together with its name, so that a later write of that name can find the line.
        if (pos < line.size() && line[pos] == QLatin1Char('"'))
            current->values.append({*name, unquoted(line, pos)});
        else
            current->kept.append({text, name, current->values.size()});
    }
}

QByteArray RegistryStore::serialise() const
{
    QString text = QStringLiteral("REGEDIT4\n");
    for (const QString &line : m_preamble)
        text += line + QLatin1Char('\n');
    for (const Key &key : m_keys) {
        text += QStringLiteral("\n[") + key.path + QStringLiteral("]\n");
        auto kept = key.kept.cbegin();
        // The loop runs one round past the last value to write the kept lines that remain. With
        // values A and B and a kept line at position 1, the output is A, the kept line, B. This
        // relies on the kept lines being ordered by position.
        for (qsizetype i = 0; i <= key.values.size(); ++i) {
            for (; kept != key.kept.cend() && (kept->position <= i || i == key.values.size()); ++kept) {
                text += kept->text + QLatin1Char('\n');
                // A file that ended inside a continued line: an empty line ends it, so the
                // line after it is read as a line of its own.
                if (kept->text.endsWith(QLatin1Char('\\')))
                    text += QLatin1Char('\n');
            }
            if (i == key.values.size())
                break;
            const auto &[name, value] = key.values[i];
            text += name.isEmpty() ? QStringLiteral("@")
                                   : QLatin1Char('"') + escaped(name) + QLatin1Char('"');
            text += QStringLiteral("=\"") + escaped(value) + QStringLiteral("\"\n");
        }
    }
    return text.toUtf8();
}

void RegistryStore::reindex()
{
    m_index.clear();
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        m_index.insert(m_keys[i].path.toLower(), i);
}

// The pointer leads into m_keys and is good only until a key is added or removed or refresh parses
// again.
RegistryStore::Key *RegistryStore::findKey(const QString &keyPath)
{
    const auto it = m_index.constFind(normalisedKey(keyPath).toLower());
    return it == m_index.constEnd() ? nullptr : &m_keys[*it];
}

// Gives nullopt for a missing key, a missing name and also a value of another type, which exists
// only as a kept line. An empty name asks for the default value, written as "@".
std::optional<QString> RegistryStore::readValue(const QString &keyPath, const QString &valueName)
{
    refresh();
    if (const Key *key = findKey(keyPath)) {
        for (const auto &[name, value] : key->values) {
            if (name.compare(valueName, Qt::CaseInsensitive) == 0)
                return value;
        }
    }
    return std::nullopt;
}

RegistryStore::Values RegistryStore::readAllValues(const QString &keyPath)
{
    refresh();
    const Key *key = findKey(keyPath);
    return key ? key->values : Values{};
}

// The backslash added to the prefix keeps siblings out: for "HKCU\App", the section "HKCU\App\To"
// gives "to", while "HKCU\Apple" is skipped. Subkeys are found even when the key has no section of
// its own; the "" entry is then absent.
QHash<QString, RegistryStore::Values> RegistryStore::readKeyTree(const QString &keyPath)
{
    refresh();
    const QString top = normalisedKey(keyPath).toLower();
    QHash<QString, Values> tree;
    for (const Key &key : std::as_const(m_keys)) {
        const QString lower = key.path.toLower();
        if (lower == top)
            tree.insert(QString(), key.values);
        else if (lower.startsWith(top + QLatin1Char('\\')))
            tree.insert(lower.mid(top.size() + 1), key.values);
    }
    return tree;
}

// True only for a key with a section of its own, not for one that is merely part of a longer
// section name.
bool RegistryStore::keyExists(const QString &keyPath)
{
    refresh();
    return findKey(keyPath) != nullptr;
}

void RegistryStore::makeFolder() const
{
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!makePrivateFolders(folder))
        fail(QStringLiteral("Cannot create registry folder"), folder);
}

std::unique_ptr<FileLock> RegistryStore::beginChanges()
{
    if (m_readOnly)
        fail(QStringLiteral("Registry file is read-only"), m_filePath);
    makeFolder();
    // The lock is on a separate file because save replaces the registry file itself by a rename.
    // The folder must exist before the lock file can be made in it.
    auto lock = std::make_unique<FileLock>(m_filePath + QStringLiteral(".lock"), true);
    if (!lock->held())
        fail(QStringLiteral("Cannot lock registry file"), m_filePath);
    // Clearing the stamp makes refresh parse an existing file again under the lock, so the change
    // is applied to its latest content. The caller must hold the returned lock until save is done.
    m_stamp = {};
    refresh();
    return lock;
}

void RegistryStore::save()
{
    try {
        SaveFile out(m_filePath, SaveFile::Access::Private);
        out.write(serialise());
        out.commit();
    } catch (const Error &error) {
        m_stamp = {};
        // Only the first line of the inner error is added: section takes the part before the first
        // line break.
        fail(QStringLiteral("Cannot write registry file"),
             m_filePath + QStringLiteral("\r\n") + error.description().section(QStringLiteral("\r\n"), 0, 0));
    }
    m_stamp = {};
}

// Inside a batch the change stays in memory and the outer batch saves it. Otherwise the lock is
// held from loading to the end of save, so changes by other holders of the lock are not
// overwritten.
template <typename Change>
void RegistryStore::modify(Change change)
{
    if (m_inBatch) {
        change();
        m_batchChanged = true;
        return;
    }
    const auto lock = beginChanges();
    change();
    save();
}

void RegistryStore::batch(const std::function<void()> &changes)
{
    // A nested batch joins the outer one, which already holds the lock and does the saving.
    if (m_inBatch) {
        changes();
        return;
    }
    const auto lock = beginChanges();
    m_inBatch = true;
    m_batchChanged = false;
    try {
        changes();
    } catch (...) {
        // The flag is reset on this path too, or later writes would stay in memory with neither
        // lock nor save. If save throws here, its error leaves the function in place of the first
        // one.
        m_inBatch = false;
        if (m_batchChanged)
            save();
        throw;
    }
    m_inBatch = false;
    if (m_batchChanged)
        save();
}

// Expects that no string value of this name exists; writeValue checks that first. Replacing a kept
// line, such as a dword, avoids two lines for one name.
void RegistryStore::takeKeptValue(Key &key, const QString &valueName, const QString &value)
{
    for (qsizetype k = 0; k < key.kept.size(); ++k) {
        const KeptLine &line = key.kept[k];
        if (!line.name || line.name->compare(valueName, Qt::CaseInsensitive) != 0)
            continue;
        // The value takes the line's place: the kept lines after it move past the value.
        const qsizetype position = qMin(line.position, key.values.size());
        key.values.insert(position, {valueName, value});
        key.kept.removeAt(k);
        // With values A and B and kept lines X and a comment both at position 1, writing X gives
        // A, X, B and moves the comment to position 2, still right after X.
        for (qsizetype later = k; later < key.kept.size(); ++later)
            key.kept[later].position += key.kept[later].position >= position ? 1 : 0;
        return;
    }
    key.values.append({valueName, value});
}

void RegistryStore::writeValue(const QString &keyPath, const QString &valueName, const QString &value)
{
    modify([&] {
        const QString path = normalisedKey(keyPath);
        // Create the missing parent keys too, as the registry does.
        Key *key = nullptr;
        // Writing below "HKEY_CURRENT_USER\Software\App" ensures three sections, one per level. An
        // empty path has no parts, leaves key null and adds nothing.
        const QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
        QString partial;
        for (const QString &part : parts) {
            partial += (partial.isEmpty() ? QString() : QStringLiteral("\\")) + part;
            key = findKey(partial);
            if (!key) {
                m_keys.append({partial, {}, {}});
                m_index.insert(partial.toLower(), m_keys.size() - 1);
                key = &m_keys.last();
            }
        }
        if (!key)
            return;
        for (auto &entry : key->values) {
            if (entry.first.compare(valueName, Qt::CaseInsensitive) == 0) {
                // Only the data changes; the name keeps the spelling it has in the file.
                entry.second = value;
                return;
            }
        }
        takeKeptValue(*key, valueName, value);
    });
}

void RegistryStore::deleteKey(const QString &keyPath)
{
    const QString path = normalisedKey(keyPath).toLower();
    if (path.isEmpty())
        return;
    // Looking first means that deleting an absent key takes no lock, writes no file and raises no
    // error on a read-only store. Subkeys count as well, since they can exist without a section
    // for the key.
    refresh();
    if (!findKey(path)) {
        bool anyChild = false;
        for (const Key &key : std::as_const(m_keys))
            anyChild = anyChild || key.path.toLower().startsWith(path + QLatin1Char('\\'));
        if (!anyChild)
            return;
    }
    modify([&] {
        m_keys.removeIf([&](const Key &key) {
            const QString lower = key.path.toLower();
            return lower == path || lower.startsWith(path + QLatin1Char('\\'));
        });
        // Removing keys shifts the positions of those after them, so the index is built anew.
        reindex();
    });
}

} // namespace DV::Platform
