/*
 * Holds the settings of one action as text, together with the errors met while it was loaded.
 * IniActs fills it through the setters when it reads a file and takes the values back through the
 * getters when it saves, so a checked option is saved as its getter answers it, not as it was set.
 * The type, the paths, the filter and ListFullPath come back unchanged.
 */
#pragma once

#include "DVObject.h"
#include "IINIAction.h"

#include <QStringList>

#include <span>

// One action of an action INI file. Values are kept as given; the option getters
// answer only allowed values and fall back to the option's default.
class IniAct : public DV::Object<DV::IINIAction> {
public:
    // The constructor and destructor report to DV::Platform in pairs, one call per object.
    IniAct();
    ~IniAct() override;

    // Setters and getters share one QString signature, which lets the key tables in IniActs.cpp
    // address them through member pointers of the interface.
    void SetActionType(const QString &sActType) override { m_actionType = sActType; }
    QString ActionType() const override { return m_actionType; }
    void SetSourcePath(const QString &sPath) override { m_sourcePath = sPath; }
    QString SourcePath() const override { return m_sourcePath; }
    void SetFilter(const QString &sFltr) override { m_filter = sFltr; }
    QString Filter() const override { return m_filter; }
    void SetIncludeSubs(const QString &sIdx) override { m_includeSubs = sIdx; }
    QString IncludeSubs() const override;
    void SetSubLevel(const QString &sIdx) override { m_subLevel = sIdx; }
    QString SubLevel() const override;
    void SetFileAttribs(const QString &sAttrs) override { m_fileAttribs = sAttrs; }
    QString FileAttribs() const override;
    // Adds to the messages already there, so one action can report several faults; nothing here
    // clears them.
    void SetErrMsg(const QVariant &vErr) override;
    QVariant ErrMsg() const override;
    void SetDestinationPath(const QString &sPath) override { m_destinationPath = sPath; }
    QString DestinationPath() const override { return m_destinationPath; }
    void SetAddMissingFolders(const QString &sBool) override { m_addMissingFolders = sBool; }
    QString AddMissingFolders() const override;
    void SetAddMissingFiles(const QString &sBool) override { m_addMissingFiles = sBool; }
    QString AddMissingFiles() const override;
    void SetOverrideIfNewer(const QString &sBool) override { m_overrideIfNewer = sBool; }
    QString OverrideIfNewer() const override;
    void SetBackupChanges(const QString &sBool) override { m_backupChanges = sBool; }
    QString BackupChanges() const override;
    void SetOutPutFileName(const QString &sPath) override { m_outPutFileName = sPath; }
    QString OutPutFileName() const override { return m_outPutFileName; }
    void SetListFullPath(const QString &sPath) override { m_listFullPath = sPath; }
    QString ListFullPath() const override { return m_listFullPath; }
    void SetZipFiles(const QString &sZip) override { m_zipFiles = sZip; }
    QString ZipFiles() const override;
    void SetZipFactor(const QString &sFactor) override { m_zipFactor = sFactor; }
    QString ZipFactor() const override;
    void SetCompToPath(const QString &sPath) override { m_compToPath = sPath; }
    QString CompToPath() const override { return m_compToPath; }

private:
    // Returns value when it equals an entry of allowed, otherwise defaultValue.
    static QString ValidateChoice(std::span<const char *const> allowed, const QString &value,
                                  const char *defaultValue);

    QString m_actionType;
    QString m_sourcePath;
    QString m_filter;
    // The checked options start with the same text their getters fall back to, so an untouched
    // action and one with an invalid value read alike.
    QString m_fileAttribs = QStringLiteral("ARH");
    QString m_includeSubs = QStringLiteral("0");
    QString m_subLevel = QStringLiteral("0");
    QString m_outPutFileName;
    QString m_compToPath;
    QString m_destinationPath;
    QString m_addMissingFolders = QStringLiteral("0");
    QString m_addMissingFiles = QStringLiteral("1");
    QString m_overrideIfNewer = QStringLiteral("1");
    QString m_backupChanges = QStringLiteral("1");
    QString m_listFullPath = QStringLiteral("1");
    QString m_zipFiles = QStringLiteral("0");
    QString m_zipFactor = QStringLiteral("5");
    // In the order they were added; empty means no error.
    QStringList m_errMsg;
};
