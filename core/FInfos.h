#pragma once

#include "DVObject.h"
#include "FInfo.h"
#include "Filters.h"
#include "FolderReadAhead.h"
#include "IFileInfos.h"
#include "KeyIndex.h"
#include "ListCursor.h"

#include <optional>
#include <unordered_set>
#include <vector>

// The files of one side, in ascending (KeyPath, KeyName) order, from a folder scan or a
// snapshot. Besides the interface it offers the snapshot and zip code of this library the
// record list, the options and the call-back.
class FInfos : public DV::Object<DV::IFileInfos> {
public:
    using Records = std::vector<DV::Ptr<FInfo>>;

    // The options recorded in the last snapshot read.
    struct RecordedOptions {
        bool includeSub = false;
        int16_t subLevel = 0;
        QString filter;
        QString fileAttribs;
    };

    FInfos();
    ~FInfos() override;

    void AddFile(const QString &filePath) override;
    void SaveSnapshot(const QString &strPath, bool bZip, int16_t iFactor) override;
    void GetInfo(const QString &sRoot = QString()) override;
    void GetSnapshotHdr(const QString &sRoot) override;
    bool IsSnapshot() const override { return m_isSnapshot; }
    QString ZipPath() const override { return m_zipPath; }
    bool ItemExists(const QString &sKey, bool bSnapRequiresZip) override;
    QString ExtractZipFile(const QString &sKey, int32_t lSide) override;
    QString Root() const override { return m_root; }
    void SetRoot(const QString &sRoot) override;
    bool IncludeSub() const override { return m_includeSub; }
    void SetIncludeSub(bool value) override { m_includeSub = value; }
    bool Cancel() const override { return m_cancel; }
    void SetCancel(bool value) override { m_cancel = value; }
    bool Complete() const override { return m_complete; }
    void SetComplete(bool value) override { m_complete = value; }
    int16_t SubLevel() const override { return m_subLevel; }
    void SetSubLevel(int16_t value) override { m_subLevel = value; }
    QString Filter() const override { return m_filter; }
    void SetFilter(const QString &value) override;
    void SetFileAttribs(const QString &value) override { m_fileAttribs = value; }
    QString FileAttribs() const override { return m_fileAttribs; }
    void MoveFirst() override { m_cursor.moveFirst(Count()); }
    void MoveNext() override { m_cursor.moveNext(); }
    void MovePrev() override { m_cursor.movePrev(); }
    void MoveLast() override { m_cursor.moveLast(Count()); }
    bool IsBOF() const override { return m_cursor.bof(Count()); }
    bool IsEOF() const override { return m_cursor.eof(Count()); }
    DV::Ptr<DV::IFileInfo> Item(const QVariant &vntIndexKey) const override;
    DV::Ptr<DV::IFileInfo> ItemViaIdx() const override;
    int64_t Count() const override;
    void SetObjRef(DV::ICallBack *objCB) override { m_callBack = objCB; }
    void ReleaseObjRef() override { m_callBack.reset(); }
    QString VerExts() const override { return m_verExts; }
    void SetVerExts(const QString &value) override { m_verExts = value; }
    bool Unzip(const QString &sSrc, const QString &sDest) override;
    QStringList LeftOutNames() const override { return m_leftOut; }

    // --- For the snapshot and zip code of this library ---

    const Records &records() const;
    // Starts a new, empty record list.
    void resetRecords();
    // Appends a record in file order (no sorted insertion); a key that is already in the
    // list throws DV::Error 457 and leaves the list as it was.
    void appendRecord(const DV::Ptr<FInfo> &record);
    // The record with that key (letter case ignored), or nullptr.
    FInfo *findRecord(QStringView key) const;
    // The level test of a recorded relative path against IncludeSub and SubLevel.
    bool LevelOk(const QString &relativePath) const;
    // The patterns of Filter; nullptr when it holds none.
    const Filters *filters() const { return m_filters ? &*m_filters : nullptr; }
    RecordedOptions &recordedOptions() { return m_recorded; }
    QString &snapshotTag() { return m_snapshotTag; }
    // Sets Root without validation (the root recorded in a snapshot).
    void setRootUnchecked(const QString &root) { m_root = root; }
    bool hasCallBack() const { return bool(m_callBack); }
    // Sends kind and data through the call-back when one is registered and stores the answer
    // as the cancel flag; answers the cancel flag.
    bool report(DV::MsgKind kind, const QVariant &data = QVariant());

private:
    struct ScanState;

    static QString ValidRoot(const QString &sRoot);
    void LoadInfo(const QString &sRoot);
    void ScanRoot();
    void ScanFolder(ScanState &scan, FolderReadAhead &readAhead, const FolderReadAhead::FolderRef &current,
                    const FInfo::FolderRef &folder);
    bool TakeFile(ScanState &scan, const FInfo::FolderRef &folder, const DV::Platform::FolderListing &listing,
                  size_t file);
    bool FolderLevelOk(int depth) const;
    DV::Ptr<FInfo> MakeRecord(const FInfo::FolderRef &folder, const QString &fileName,
                              const DV::Platform::FileStatus &status, int32_t attributes) const;
    FInfo::FolderRef FolderOf(const QString &path) const;
    void BuildFilters();
    void AddRecord(const DV::Ptr<FInfo> &record);
    void MergeAdded() const;
    const KeyIndex<FInfo> &index() const;

    // Records added one by one wait in m_added until an access by position needs the order,
    // so that many single additions cost no more than one merge.
    mutable Records m_records;
    mutable Records m_added;
    mutable std::unordered_set<const FInfo *> m_replaced;
    mutable KeyIndex<FInfo> m_index;
    DV::Ptr<DV::ICallBack> m_callBack;
    std::optional<Filters> m_filters;
    QString m_root;
    bool m_includeSub = false;
    int16_t m_subLevel = 0;
    QString m_filter;
    QString m_fileAttribs;
    RecordedOptions m_recorded;
    bool m_cancel = false;
    bool m_complete = false;
    bool m_isSnapshot = false;
    QString m_zipPath;
    QString m_snapshotTag;
    QString m_verExts = QStringLiteral("exe,dll,ocx,tlb");
    ListCursor m_cursor;
    QStringList m_leftOut; // relative names of the files the last scan left out for a shared key
};
