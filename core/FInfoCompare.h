#pragma once

#include "DVObject.h"
#include "FInfo.h"
#include "IFileInfoCompare.h"

#include <memory>
#include <optional>

// The left and the right record of one key, either of which may be missing, and their
// difference bits. A pair made from a record of this library reads its key texts from that
// record and works out Key and RelativeName from it until they are written.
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
    QString KeyPath() const override { return keyPathRef(); }
    void SetKeyPath(const QString &value) override;
    QString KeyName() const override { return keyNameRef(); }
    void SetKeyName(const QString &value) override;
    void SetDifferent(int32_t value) override;
    int32_t Different() const override { return m_different; }

    // Internal access for the comparison.
    const QString &keyPathRef() const { return m_keys ? m_keys->keyPathRef() : m_own->keyPath; }
    const QString &keyNameRef() const { return m_keys ? m_keys->keyNameRef() : m_own->keyName; }
    bool keyEquals(QStringView key) const;
    // True when Key is the text MakeKey builds from the two pieces.
    bool keyEqualsPieces(QStringView keyPath, QStringView keyName) const;
    size_t keyHash() const;
    // Ascending (KeyPath, KeyName), code unit by code unit.
    static bool keyLess(const FInfoCompare &a, const FInfoCompare &b);
    static bool keyLess(const FInfoCompare &pair, QStringView keyPath, QStringView keyName);

private:
    // What the pair holds of its own: its key texts when no record lends them, and a Key or
    // RelativeName that was written or kept from a record that left the pair.
    struct Own {
        QString keyPath;
        QString keyName;
        std::optional<QString> key;
        std::optional<QString> relativeName;
    };

    void ComputeDifferent();
    DV::IFileInfo *origin() const;
    Own &own();
    const QString *ownKey() const { return m_own && m_own->key ? &*m_own->key : nullptr; }
    void freezeKey();
    void freezeKeyTexts();
    void freezeRelativeName();

    int32_t m_different = 0; // first: it fills the space the base leaves after its count
    Origin m_origin = Origin::Left;
    DV::Ptr<DV::IFileInfo> m_left;
    DV::Ptr<DV::IFileInfo> m_right;
    const FInfo *m_keys = nullptr; // the origin record while it lends its key texts
    std::unique_ptr<Own> m_own;
};
