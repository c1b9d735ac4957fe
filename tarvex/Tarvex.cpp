/*
 * Maps a hive number to a store and a location within it, then hands the store the key path
 * qualified by that location. Reading and deleting treat a hive without a store as if it held
 * nothing, while writing and batching throw for it. Values are stored as text, so a number or
 * boolean that was written reads back as a string.
 */
#include "Tarvex.h"

#include "ComponentServer.h"
#include "DVError.h"
#include "RegistryStore.h"

using DV::Platform::RegistryStore;

namespace {

// Turns a hive without a store into an error, so that a write is not dropped silently.
RegistryStore::Location writableHive(int32_t hive)
{
    const auto location = RegistryStore::forHive(hive);
    if (!location.store)
        throw DV::Error(DV::ErrBase, QStringLiteral("Tarvex"),
                        QStringLiteral("The registry hive %1 cannot be written.").arg(hive));
    return location;
}

} // namespace

Tarvex::Tarvex()
{
    DV::Platform::objectCreated();
}

Tarvex::~Tarvex()
{
    DV::Platform::objectDestroyed();
}

void Tarvex::WriteValue(int32_t hive, const QString &keyPath, const QString &valueName,
                        const QVariant &value)
{
    const auto location = writableHive(hive);
    location.store->writeValue(location.qualified(keyPath), valueName, value.toString());
}

QVariant Tarvex::ReadValue(int32_t hive, const QString &keyPath, const QString &valueName,
                           const QVariant &defaultValue)
{
    const auto location = RegistryStore::forHive(hive);
    if (!location.store)
        return defaultValue;
    const auto value = location.store->readValue(location.qualified(keyPath), valueName);
    // The default keeps its type: a default of 42 comes back as a number, not as text.
    return value ? QVariant(*value) : defaultValue;
}

QVariant Tarvex::ReadAllValues(int32_t hive, const QString &keyPath)
{
    const auto location = RegistryStore::forHive(hive);
    if (!location.store)
        return {};
    const RegistryStore::Values values = location.store->readAllValues(location.qualified(keyPath));
    if (values.isEmpty())
        return {};
    QVariantList pairs;
    pairs.reserve(values.size());
    // The outer QVariant keeps a pair together as one element; appending the bare list would add
    // name and value separately.
    for (const auto &[name, value] : values)
        pairs.append(QVariant(QVariantList{name, value}));
    return pairs;
}

void Tarvex::DeleteKey(int32_t hive, const QString &keyPath)
{
    const auto location = RegistryStore::forHive(hive);
    // A blank path does nothing, which keeps it from being taken for the root of the hive.
    if (location.store && !keyPath.trimmed().isEmpty())
        location.store->deleteKey(location.qualified(keyPath));
}

void Tarvex::WriteBatch(int32_t hive, const std::function<void()> &writes)
{
    writableHive(hive).store->batch(writes);
}

int32_t Tarvex::HiveFromName(const QString &hiveName)
{
    static const QHash<QString, int32_t> hives = {
        {QStringLiteral("HKLM"), DV::HiveLocalMachine},  {QStringLiteral("HKCU"), DV::HiveCurrentUser},
        {QStringLiteral("HKUR"), DV::HiveUsers},         {QStringLiteral("HKCR"), DV::HiveClassesRoot},
        {QStringLiteral("HKPD"), DV::HivePerformanceData}, {QStringLiteral("HKCC"), DV::HiveCurrentConfig},
        {QStringLiteral("HKDD"), DV::HiveDynData},
    };
    // The match is exact and case-sensitive: "HKCU" is found, "hkcu" gives -1.
    return hives.value(hiveName, -1);
}
