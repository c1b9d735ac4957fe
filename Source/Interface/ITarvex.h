#pragma once

#include "DVUnknown.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace DV {

// Predefined hive handles, as 32-bit numbers.
enum Hive : int32_t {
    HiveClassesRoot = int32_t(0x80000000u),
    HiveCurrentUser = int32_t(0x80000001u),
    HiveLocalMachine = int32_t(0x80000002u),
    HiveUsers = int32_t(0x80000003u),
    HivePerformanceData = int32_t(0x80000004u),
    HiveCurrentConfig = int32_t(0x80000005u),
    HiveDynData = int32_t(0x80000006u),
};

// The registry helper component.
class ITarvex : public IUnknownBase {
public:
    static constexpr Guid IID{"{04B4F21E-6AB5-11D6-84CD-0020358F9E47}"};

    // Stores the value as text, creating the key path when missing.
    virtual void WriteValue(int32_t hive, const QString &keyPath, const QString &valueName,
                            const QVariant &value) = 0;
    // The stored text, or the default unchanged when the value or its key is missing.
    virtual QVariant ReadValue(int32_t hive, const QString &keyPath, const QString &valueName,
                               const QVariant &defaultValue) = 0;
    // A QVariantList of two-element QVariantLists (name, value), or an empty value.
    virtual QVariant ReadAllValues(int32_t hive, const QString &keyPath) = 0;
    // Deletes the key with its values and subkeys; a missing key is no error.
    virtual void DeleteKey(int32_t hive, const QString &keyPath) = 0;
    // Runs writes (calls of WriteValue and DeleteKey for the hive) and stores their result in
    // one write of the hive's file; what was changed before an error is stored too.
    virtual void WriteBatch(int32_t hive, const std::function<void()> &writes) = 0;
    // The handle of "HKLM", "HKCU", "HKUR", "HKCR", "HKPD", "HKCC" or "HKDD", else -1.
    virtual int32_t HiveFromName(const QString &hiveName) = 0;
};

} // namespace DV
