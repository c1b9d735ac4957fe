#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace DV::Platform {

class FileLock;

// One registry hive kept as a REGEDIT4 text file. Key and value names match without regard
// to letter case and keep their spelling; values keep insertion order. Lines it does not
// read (other value types, comments) are written back where they stood. Every write is made
// under a file lock and renamed into place; every read sees the file as it is on disk now.
class RegistryStore {
public:
    using Values = QList<QPair<QString, QString>>;

    // Where the keys of a hive live: a store and the section prefix of the hive's keys.
    struct Location {
        RegistryStore *store = nullptr; // nullptr for hives that always read as empty
        QString root;                   // "HKEY_CURRENT_USER", "HKEY_CURRENT_USER\\Software\\Classes"
        QString qualified(const QString &keyPath) const;
    };
    static Location forHive(int32_t hive);

    RegistryStore(QString filePath, bool readOnly);
    ~RegistryStore();

    // Key paths below are full section names ("HKEY_CURRENT_USER\\SOFTWARE\\Dorvanel").

    std::optional<QString> readValue(const QString &keyPath, const QString &valueName);
    Values readAllValues(const QString &keyPath);
    bool keyExists(const QString &keyPath);
    // The key and the keys below it from one read of the file: lower-cased paths relative
    // to the key ("" for the key itself, "to" for its subkey "To") with their values.
    QHash<QString, Values> readKeyTree(const QString &keyPath);

    // These throw DV::Error when the file cannot be written.
    void writeValue(const QString &keyPath, const QString &valueName, const QString &value);
    void deleteKey(const QString &keyPath);
    // Runs changes (writes and deletions on this store) under one lock and saves their
    // result in one write, also when changes throws after some of them were made.
    void batch(const std::function<void()> &changes);

    const QString &filePath() const { return m_filePath; }
    // Makes the file's folder, and those missing above it, readable by the user alone;
    // throws DV::Error when that fails.
    void makeFolder() const;

private:
    // A line kept as it stands, before the value at position in its key's values (at the
    // end when there are fewer). name is the value it holds, if any.
    struct KeptLine {
        QString text;
        std::optional<QString> name;
        qsizetype position = 0;
    };
    struct Key {
        QString path;
        Values values;
        QList<KeptLine> kept;
    };

    template <typename Change>
    void modify(Change change);
    std::unique_ptr<FileLock> beginChanges();
    void save();
    static void takeKeptValue(Key &key, const QString &valueName, const QString &value);
    void refresh();
    void parse(const QByteArray &text);
    QByteArray serialise() const;
    Key *findKey(const QString &keyPath);
    void reindex();

    QString m_filePath;
    bool m_readOnly;
    QList<Key> m_keys;
    QHash<QString, qsizetype> m_index; // lower-cased key path -> position in m_keys
    QStringList m_preamble;             // kept lines before the first key
    bool m_inBatch = false;
    bool m_batchChanged = false;
    struct Stamp {
        qint64 size = -1;
        qint64 mtimeNs = -1;
        quint64 inode = 0;
        bool operator==(const Stamp &) const = default;
    } m_stamp;
};

} // namespace DV::Platform
