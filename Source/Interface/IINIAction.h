/*
 * Declares the settings of one action as text properties, together with a list of error messages.
 * Numbers and flags are passed as QString too, so this interface does no type checking and whoever
 * uses a value must convert it first.
 */
#pragma once

#include "DVUnknown.h"

#include <QString>
#include <QVariant>

namespace DV {

// One action of an action INI file; every value is kept as text.
class IINIAction : public IUnknownBase {
public:
    static constexpr Guid IID{"{1A077AE0-961C-408C-A9A6-7849B1617D47}"};

    virtual void SetActionType(const QString &sActType) = 0;
    virtual QString ActionType() const = 0;
    virtual void SetSourcePath(const QString &sPath) = 0;
    virtual QString SourcePath() const = 0;
    virtual void SetFilter(const QString &sFltr) = 0;
    virtual QString Filter() const = 0;
    // Text here, whereas IFileInfos::SetIncludeSub takes a bool and its SetSubLevel an int16_t, so
    // neither value can be handed over without conversion.
    virtual void SetIncludeSubs(const QString &sIdx) = 0;
    virtual QString IncludeSubs() const = 0;
    virtual void SetSubLevel(const QString &sIdx) = 0;
    virtual QString SubLevel() const = 0;
    virtual void SetFileAttribs(const QString &sAttrs) = 0;
    virtual QString FileAttribs() const = 0;
    // Write appends one message; read gives a QStringList, or an empty value.
    virtual void SetErrMsg(const QVariant &vErr) = 0;
    // Not the mirror of SetErrMsg: after two writes of one message each, a read gives a list of
    // two, so writing back what was read does not restore the state.
    virtual QVariant ErrMsg() const = 0;
    virtual void SetDestinationPath(const QString &sPath) = 0;
    virtual QString DestinationPath() const = 0;
    // This and the next three flags are text, while the similar switches of ISyncInfo are bool.
    virtual void SetAddMissingFolders(const QString &sBool) = 0;
    virtual QString AddMissingFolders() const = 0;
    virtual void SetAddMissingFiles(const QString &sBool) = 0;
    virtual QString AddMissingFiles() const = 0;
    virtual void SetOverrideIfNewer(const QString &sBool) = 0;
    virtual QString OverrideIfNewer() const = 0;
    virtual void SetBackupChanges(const QString &sBool) = 0;
    virtual QString BackupChanges() const = 0;
    virtual void SetOutPutFileName(const QString &sPath) = 0;
    virtual QString OutPutFileName() const = 0;
    virtual void SetListFullPath(const QString &sPath) = 0;
    virtual QString ListFullPath() const = 0;
    virtual void SetZipFiles(const QString &sZip) = 0;
    virtual QString ZipFiles() const = 0;
    // Text as well; IFileInfos::SaveSnapshot takes its factor as int16_t.
    virtual void SetZipFactor(const QString &sFactor) = 0;
    virtual QString ZipFactor() const = 0;
    virtual void SetCompToPath(const QString &sPath) = 0;
    virtual QString CompToPath() const = 0;
};

} // namespace DV
