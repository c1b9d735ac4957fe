/*
 * Holds the state of one action INI document behind the DV::IINIActions interface. Header values
 * are plain texts with simple setters, while the actions live in an IniActionList and the cursor
 * is a number beside it. The private readers pass an expand flag down to readValue, which is how
 * one reading path can serve both LoadIni, whose values are expanded, and OpenIni, whose values
 * stay as written in the file. Messages of a read gather in the load log, apart from the messages
 * an action keeps itself.
 */
#pragma once

#include "DVObject.h"
#include "IINIActions.h"
#include "IniActionList.h"
#include "IniValueExpander.h"

#include <QStringList>

namespace DV::Platform {
class IniFile;
}

// The action INI document: header values, the action list and the load log of one read.
class IniActs : public DV::Object<DV::IINIActions> {
public:
    IniActs();
    ~IniActs() override;

    QVariant CreateActionInfo(const QString &strType) override;
    bool LoadIni(const QString &strName) override;
    void SetVersion(const QString &sVer) override { m_version = sVer; }
    QString Version() const override { return m_version; }
    void SetEmailFiles(const QString &sEmailTo) override { m_emailFiles = sEmailTo; }
    QString EmailFiles() const override { return m_emailFiles; }
    void SetShowEmailDlg(const QString &sShow) override { m_showEmailDlg = sShow; }
    QString ShowEmailDlg() override;
    QVariant EmailInfo() override;
    void SetShowErrLog(const QString &sShow) override { m_showErrLog = sShow; }
    QString ShowErrLog() const override { return m_showErrLog; }
    bool ShowLog() const override;
    QVariant ErrInfo() const override;
    void SetErrFile(const QString &sLog) override { m_errFile = sLog; }
    QString ErrFile() const override { return m_errFile; }
    void MoveFirst() override;
    void MoveNext() override;
    void MovePrev() override;
    void MoveLast() override;
    bool IsBOF() const override;
    bool IsEOF() const override;
    // Positions count from 1. An index outside 1 to Count, such as 0 or 4 with three actions,
    // gives a null pointer and raises nothing.
    DV::Ptr<DV::IINIAction> Item(int32_t Index) const override;
    DV::Ptr<DV::IINIAction> ItemViaIdx() const override;
    DV::Ptr<DV::IUnknownBase> ItemObjViaIdx() const override;
    int32_t Count() const override;
    void Add(DV::IINIAction *objAction) override;
    void Delete(int32_t Index) override;
    // Puts the action at Index in front of the one at lBefore: 1 and 3 turn ABC into BAC.
    void MoveAction(int32_t Index, int32_t lBefore) override;
    int32_t CurIdx() const override { return m_cursor; }
    bool SaveIni(const QString &strName) override;
    bool OpenIni(const QString &strName) override;
    QVariant ErrStatus() const override;
    QString ErrInfoString() const override;
    // vOrder lists the present positions in their new order, each exactly once: 3, 1, 2 turns ABC
    // into CAB.
    void ReorderActions(const QVariant &vOrder) override;

    // Where %DATE% and %DATE2% take today's date from.
    void setDateSource(IniValueExpander::DateSource today) { m_expander.setDateSource(std::move(today)); }

private:
    bool read(const QString &strName, bool expand, const QString &source);
    void loadTopInfo(const DV::Platform::IniFile &ini, bool expand);
    bool loadAction(const DV::Platform::IniFile &ini, int number, bool expand);
    void loadActionKeys(const DV::Platform::IniFile &ini, const QString &section,
                        DV::IINIAction &action, bool expand);
    void loadIniErrors(const QVariant &messages);
    QString readValue(const DV::Platform::IniFile &ini, const QString &section, const char *key,
                      bool expand, DV::IINIAction *action) const;
    QStringList fileLines() const;
    static void addEmailFileEntry(QStringList &lines, QStringList &attachments, const QString &path);

    // Counts from 1 as Item does. It can also stand just outside the list: 0 is before the first
    // action, and Count + 1 is past the last.
    int32_t m_cursor = 0;
    IniActionList m_actions;
    QString m_errFile;
    QString m_version = QStringLiteral("2.0");
    QString m_emailFiles;
    QString m_showEmailDlg = QStringLiteral("1");
    QString m_showErrLog = QStringLiteral("0");
    QStringList m_loadLog;
    // Keeps a failed header apart from a failed action: LoadIni returns false for both, yet
    // ErrStatus is true after a header failure and false after an action type that could not be
    // expanded.
    bool m_headerFailed = false;
    IniValueExpander m_expander;
};
