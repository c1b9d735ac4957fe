#pragma once

#include "DVObject.h"
#include "IFileInfoCompare.h"

#include <memory>

// The left and the right record of one key, either of which may be missing, and their
// difference bits. A pair made from a record shares its key texts and works out Key and
// RelativeName from it until they are written.
class FInfoCompare : public DV::Object<DV::IFileInfoCompare> {
public:
    enum class Origin : uint8_t { Left, Right };

    FInfoCompare();
    // A pair made from one side's record, as the comparison makes it.
    FInfoCompare(DV::IFileInfo *record, Origin origin);
    ~FInfoCompare() override;

    void SetFInfoRight(DV::IFileInfo *value) override;
    DV::Ptr<DV::IFileInfo> FInfoRight() const override { return m_right; }
    void SetFInfoLeft(DV::IFileInfo *value) override;
    DV::Ptr<DV::IFileInfo> FInfoLeft() const override { return m_left; }
    void SetRelativeName(const QString &value) override;
    QString RelativeName() const override;
    void SetKey(const QString &value) override;
    QString Key() const override;
    QString KeyPath() const override { return m_keyPath; }
    void SetKeyPath(const QString &value) override;
    QString KeyName() const override { return m_keyName; }
    void SetKeyName(const QString &value) override;
    void SetDifferent(int32_t value) override;
    int32_t Different() const override { return m_different; }

    // Internal access for the comparison.
    const QString &keyPathRef() const { return m_keyPath; }
    const QString &keyNameRef() const { return m_keyName; }
    bool keyEquals(QStringView key) const;
    // True when Key is the text MakeKey builds from the two pieces.
    bool keyEqualsPieces(QStringView keyPath, QStringView keyName) const;
    size_t keyHash() const;
    // Ascending (KeyPath, KeyName), code unit by code unit.
    static bool keyLess(const FInfoCompare &a, const FInfoCompare &b);
    static bool keyLess(const FInfoCompare &pair, QStringView keyPath, QStringView keyName);

private:
    void ComputeDifferent();
    DV::IFileInfo *origin() const;
    void freezeKey();
    void freezeRelativeName();

    QString m_keyPath;
    QString m_keyName;
    DV::Ptr<DV::IFileInfo> m_left;
    DV::Ptr<DV::IFileInfo> m_right;
    std::unique_ptr<QString> m_key;          // nullptr: worked out from KeyPath and KeyName
    std::unique_ptr<QString> m_relativeName; // nullptr: the origin record's RelativeName
    int32_t m_different = 0;
    Origin m_origin = Origin::Left;
};
