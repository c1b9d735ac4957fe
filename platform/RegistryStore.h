#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace DV::Platform {

// One registry hive kept as a REGEDIT4 text file. Key and value names match without regard
// to letter case and keep their spelling; values keep insertion order. Every write is made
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

    const QString &filePath() const { return m_filePath; }

private:
    struct Key {
        QString path;
        Values values;
    };

    template <typename Change>
    void modify(Change change);
    void refresh();
    void parse(const QByteArray &text);
    QByteArray serialise() const;
    Key *findKey(const QString &keyPath);
    void reindex();

    QString m_filePath;
    bool m_readOnly;
    QList<Key> m_keys;
    QHash<QString, qsizetype> m_index; // lower-cased key path -> position in m_keys
    struct Stamp {
        qint64 size = -1;
        qint64 mtimeNs = -1;
        quint64 inode = 0;
        bool operator==(const Stamp &) const = default;
    } m_stamp;
};

} // namespace DV::Platform
