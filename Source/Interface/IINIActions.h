/*
 * Declares an ordered, editable list of actions along with the header values and error results
 * that belong to it. Actions are reached by index or through a current position moved by the Move
 * members, and CurIdx reports that position. Loading and saving answer a bool, so callers have to
 * check the result.
 */
#pragma once

#include "DVPtr.h"
#include "IINIAction.h"

namespace DV {

// An action INI file: header values and the ordered list of its actions.
class IINIActions : public IUnknownBase {
public:
    static constexpr Guid IID{"{45083E54-B177-49E7-A19E-B6AB996AD3A5}"};

    virtual QVariant CreateActionInfo(const QString &strType) = 0;
    virtual bool LoadIni(const QString &strName) = 0;
    virtual void SetVersion(const QString &sVer) = 0;
    virtual QString Version() const = 0;
    virtual void SetEmailFiles(const QString &sEmailTo) = 0;
    virtual QString EmailFiles() const = 0;
    virtual void SetShowEmailDlg(const QString &sShow) = 0;
    // Not const, like EmailInfo and unlike the other getters, so neither can be called through a
    // const reference.
    virtual QString ShowEmailDlg() = 0;
    virtual QVariant EmailInfo() = 0;
    virtual void SetShowErrLog(const QString &sShow) = 0;
    virtual QString ShowErrLog() const = 0;
    // A bool, whereas ShowErrLog gives the setting as text.
    virtual bool ShowLog() const = 0;
    virtual QVariant ErrInfo() const = 0;
    virtual void SetErrFile(const QString &sLog) = 0;
    virtual QString ErrFile() const = 0;
    virtual void MoveFirst() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrev() = 0;
    virtual void MoveLast() = 0;
    virtual bool IsBOF() const = 0;
    virtual bool IsEOF() const = 0;
    virtual Ptr<IINIAction> Item(int32_t Index) const = 0;
    virtual Ptr<IINIAction> ItemViaIdx() const = 0;
    // Gives only the base interface; use Ptr<IINIAction>::query on it to reach the action's
    // members, or call ItemViaIdx.
    virtual Ptr<IUnknownBase> ItemObjViaIdx() const = 0;
    // 32-bit like the indexes here, unlike the 64-bit counts of the file lists.
    virtual int32_t Count() const = 0;
    virtual void Add(IINIAction *objAction) = 0;
    virtual void Delete(int32_t Index) = 0;
    virtual void MoveAction(int32_t Index, int32_t lBefore) = 0;
    virtual int32_t CurIdx() const = 0;
    virtual bool SaveIni(const QString &strName) = 0;
    virtual bool OpenIni(const QString &strName) = 0;
    virtual QVariant ErrStatus() const = 0;
    virtual QString ErrInfoString() const = 0;
    virtual void ReorderActions(const QVariant &vOrder) = 0;
};

} // namespace DV
