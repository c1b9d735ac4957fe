#pragma once

#include "DVObject.h"
#include "IFileInfo.h"

#include <cstdint>
#include <memory>

namespace DV::Platform {
struct FileStatus;
}

// One file of one side. The folder texts (Path, RelativePath, KeyPath) are one object that
// the records of a folder share; FullPath, RelativeName, Ext, ExtType and Key are worked out from
// the other fields as long as they hold what a maker would have built from them, and stored
// as given otherwise, so every field reads back exactly what was written.
class FInfo : public DV::Object<DV::IFileInfo> {
public:
    // The folder of a scan that records share. A record read from a snapshot has no Path of
    // its own; pathHidden keeps the folder only to work out its FullPath.
    struct Folder {
        QString path;
        QString relativePath;
        QString keyPath;
        bool pathHidden = false;
    };
    using FolderRef = std::shared_ptr<const Folder>;

    FInfo();
    // A scanned file; the version text is read by the caller.
    FInfo(FolderRef folder, const QString &fileName, const DV::Platform::FileStatus &status, int32_t attributes,
          QString version);
    ~FInfo() override;

    QVariant Modified() const override;
    void SetModified(const QVariant &value) override;
    QString Version() const override { return m_version; }
    void SetVersion(const QString &value) override { m_version = value; }
    QString Ext() const override;
    void SetExt(const QString &value) override;
    QString ExtType() const override;
    void SetExtType(const QString &value) override;
    QString Path() const override { return m_folder->pathHidden ? QString() : m_folder->path; }
    void SetPath(const QString &value) override;
    QString RelativePath() const override { return m_folder->relativePath; }
    void SetRelativePath(const QString &value) override;
    QString RelativeName() const override;
    void SetRelativeName(const QString &value) override;
    QString FullPath() const override;
    void SetFullPath(const QString &value) override;
    QString FileName() const override { return m_fileName; }
    void SetFileName(const QString &value) override;
    int32_t Attrib() const override { return m_attrib; }
    void SetAttrib(int32_t value) override { m_attrib = value; }
    int64_t Size() const override { return m_size; }
    void SetSize(int64_t value) override { m_size = value; }
    QString Key() const override;
    void SetKey(const QString &value) override;
    QString KeyPath() const override { return m_folder->keyPath; }
    void SetKeyPath(const QString &value) override;
    QString KeyName() const override { return m_keyName; }
    void SetKeyName(const QString &value) override;
    QString AttribFmat() const override;
    QString SizeFmat() const override;
    QString DateFmat() const override;

    // Internal access for the collections of this library.
    const QString &keyPathRef() const { return m_folder->keyPath; }
    const Folder &folderRef() const { return *m_folder; }
    const QString &fileNameRef() const { return m_fileName; }
    // True when FullPath and RelativeName are built from the folder and the name.
    bool fullPathFromPieces() const { return m_derived & DerivedFullPath; }
    bool relativeNameFromPieces() const { return m_derived & DerivedRelativeName; }
    const QString &keyNameRef() const { return m_keyName; }
    // The modification time in seconds since the epoch, when it is a local whole-second time.
    bool modifiedSeconds(int64_t &seconds) const;
    // The modification time came from a wall-clock text that two moments an hour apart read
    // (the repeated hour when the clocks go back); either matches it. Cleared by SetModified.
    void setModifiedAmbiguous() { m_derived |= ModifiedAmbiguous; }
    bool modifiedAmbiguous() const { return m_derived & ModifiedAmbiguous; }
    bool keyEquals(QStringView key) const;
    // True when Key is the text MakeKey builds from KeyPath and KeyName.
    bool keyFromPieces() const { return m_derived & DerivedKey; }
    size_t keyHash() const;
    // Ascending (KeyPath, KeyName), code unit by code unit.
    static bool keyLess(const FInfo &a, const FInfo &b);

    // The record handed out through another interface pointer of this library, or nullptr.
    static FInfo *fromInterface(DV::IFileInfo *record);

private:
    enum Derived : uint8_t {
        DerivedFullPath = 1,
        DerivedRelativeName = 2,
        DerivedExt = 4,
        DerivedExtType = 8,
        DerivedKey = 16,
        ModifiedAsSeconds = 32,
        ModifiedAmbiguous = 64,
    };
    struct Stored {
        QString fullPath;
        QString relativeName;
        QString ext;
        QString extType;
        QString key;
        QVariant modified;
    };

    Stored &stored();
    void freeze(uint8_t fields);
    // Gives this record a folder of its own, as the shared one was with one text changed.
    Folder &ownFolder();

    int32_t m_attrib = 0; // first: it fills the space the base leaves after its count
    FolderRef m_folder;
    QString m_fileName;
    QString m_keyName;
    QString m_version;
    int64_t m_size = 0;
    int64_t m_modifiedSeconds = 0;
    uint8_t m_derived = 0;
    std::unique_ptr<Stored> m_stored;
};
