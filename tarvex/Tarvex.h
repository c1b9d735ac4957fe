/*
 * Declares the component class behind ITarvex. It adds no fields of its own: the methods that use
 * a store look it up again from the hive number.
 */
#pragma once

#include "DVObject.h"
#include "ITarvex.h"

// The registry helper component over the registry store files.
class Tarvex : public DV::Object<DV::ITarvex> {
public:
    Tarvex();
    ~Tarvex() override;

    void WriteValue(int32_t hive, const QString &keyPath, const QString &valueName,
                    const QVariant &value) override;
    QVariant ReadValue(int32_t hive, const QString &keyPath, const QString &valueName,
                       const QVariant &defaultValue) override;
    // Gives a list of name and value pairs, or an invalid QVariant when there are none.
    QVariant ReadAllValues(int32_t hive, const QString &keyPath) override;
    void DeleteKey(int32_t hive, const QString &keyPath) override;
    void WriteBatch(int32_t hive, const std::function<void()> &writes) override;
    int32_t HiveFromName(const QString &hiveName) override;
};
