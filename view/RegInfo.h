/*
 * Keeps one in-memory copy of the program's settings as private fields with start values, reached
 * through getters and setters. The inline setters only assign the field, so whoever reads the same
 * object sees a change at once, but it gets to the registry no sooner than Save(). The order of
 * use is to construct the object, check CreationError(), call Load(), work with the fields and
 * call Save() at the end. ResultGrid takes the object by const reference and reads the comparison,
 * colour and legend switches from it.
 */
#pragma once

#include "DVPtr.h"
#include "ITarvex.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Every user setting of the compare window, the dialogs and the action-INI editor. Loaded
// once from "HKCU\SOFTWARE\Dorvanel\V2.0" at start-up and saved once at shutdown through
// the registry helper component; in between every change lives only in this object.
class RegInfo {
public:
    // The root key is not part of this string, so code that opens the key has to name HKCU
    // separately.
    static inline const QString SettingsKey = QStringLiteral("SOFTWARE\\Dorvanel\\V2.0");

    RegInfo();
    ~RegInfo();
    // Not copyable: a second object would collect changes of its own, and the copy saved last
    // would overwrite the other's values. Hand it on by reference or pointer.
    RegInfo(const RegInfo &) = delete;
    RegInfo &operator=(const RegInfo &) = delete;

    // Throws DV::Error at the first value that cannot be read or converted; the values
    // before it stay loaded. IsLoaded() is true only after a complete load.
    void Load();
    void Save();
    bool IsLoaded() const { return m_loaded; }
    // Why the registry component could not be created; empty when it exists.
    QString CreationError() const { return m_creationError; }

    int16_t HistCount() const { return m_histCount; }
    // There is no range check here or in the other inline setters. The caller must pass a value
    // that fits 16 bits; an int of 40000 would arrive as -25536.
    void SetHistCount(int16_t v) { m_histCount = v; }
    int16_t Subfolders() const { return m_subfolders; }
    void SetSubfolders(int16_t v) { m_subfolders = v; }
    int16_t SubLevel() const { return m_subLevel; }
    void SetSubLevel(int16_t v) { m_subLevel = v; }
    // Not const, unlike the other getters, so it cannot be called through a const RegInfo
    // reference such as the one ResultGrid receives.
    QString FileAttribs();
    void SetFileAttribs(const QString &v) { m_fileAttribs = v; }
    QString VerExts() const { return m_verExts; }
    void SetVerExts(const QString &v) { m_verExts = v; }
    bool ViewLog() const { return m_viewLog; }
    void SetViewLog(bool v) { m_viewLog = v; }
    bool ViewINILog() const { return m_viewIniLog; }
    void SetViewINILog(bool v) { m_viewIniLog = v; }
    bool ShowToolbar() const { return m_showToolbar; }
    void SetShowToolbar(bool v) { m_showToolbar = v; }
    bool ShowLegend() const { return m_showLegend; }
    void SetShowLegend(bool v) { m_showLegend = v; }
    bool ShowDiffOnly() const { return m_showDiffOnly; }
    void SetShowDiffOnly(bool v) { m_showDiffOnly = v; }
    bool UsePrinterFriendlyColors() const { return m_printerFriendly; }
    void SetUsePrinterFriendlyColors(bool v) { m_printerFriendly = v; }
    bool Writeable() const { return m_writeable; }
    void SetWriteable(bool v) { m_writeable = v; }
    QString LastSnpLoc() const { return m_lastSnpLoc; }
    void SetLastSnpLoc(const QString &v) { m_lastSnpLoc = v; }
    QString LastIniLoc() const { return m_lastIniLoc; }
    void SetLastIniLoc(const QString &v) { m_lastIniLoc = v; }
    bool ValidateIniOnSave() const { return m_validateIniOnSave; }
    void SetValidateIniOnSave(bool v) { m_validateIniOnSave = v; }
    QString IniErrFile() const { return m_iniErrFile; }
    void SetIniErrFile(const QString &v) { m_iniErrFile = v; }
    bool IniShowErrLog() const { return m_iniShowErrLog; }
    void SetIniShowErrLog(bool v) { m_iniShowErrLog = v; }
    QString IniEmailFiles() const { return m_iniEmailFiles; }
    void SetIniEmailFiles(const QString &v) { m_iniEmailFiles = v; }
    bool IniShowEmailDlg() const { return m_iniShowEmailDlg; }
    void SetIniShowEmailDlg(bool v) { m_iniShowEmailDlg = v; }
    // Size, ModDate, Ver and Attrib switch the four comparison criteria. ResultGrid uses them
    // twice: to decide whether a pair counts as a reported difference, and to choose which cells
    // of its row are highlighted.
    bool Size() const { return m_size; }
    void SetSize(bool v) { m_size = v; }
    bool ModDate() const { return m_modDate; }
    void SetModDate(bool v) { m_modDate = v; }
    bool Ver() const { return m_ver; }
    void SetVer(bool v) { m_ver = v; }
    bool Attrib() const { return m_attrib; }
    void SetAttrib(bool v) { m_attrib = v; }
    // Governs pairs whose left file is missing, as IncMisRgt does for the right. When off,
    // ResultGrid::PassesMissingFilter rejects such pairs and IsReportedDifference no longer counts
    // them for being missing.
    bool IncMisLft() const { return m_incMisLft; }
    void SetIncMisLft(bool v) { m_incMisLft = v; }
    bool IncMisRgt() const { return m_incMisRgt; }
    void SetIncMisRgt(bool v) { m_incMisRgt = v; }
    // An empty list stands for the empty value.
    QStringList LeftSideList() const { return m_leftSideList; }
    // The list getters return by value, so editing a returned list leaves the setting as it was;
    // the edited list has to be passed back through the setter.
    void SetLeftSideList(const QStringList &v) { m_leftSideList = v; }
    QStringList RightSideList() const { return m_rightSideList; }
    void SetRightSideList(const QStringList &v) { m_rightSideList = v; }
    QStringList LeftCmpList() const { return m_leftCmpList; }
    void SetLeftCmpList(const QStringList &v) { m_leftCmpList = v; }
    QStringList RightCmpList() const { return m_rightCmpList; }
    void SetRightCmpList(const QStringList &v) { m_rightCmpList = v; }
    QStringList FilterList() const { return m_filterList; }
    void SetFilterList(const QStringList &v) { m_filterList = v; }
    int32_t SyncSide() const { return m_syncSide; }
    void SetSyncSide(int32_t v) { m_syncSide = v; }
    bool SyncFoldrs() const { return m_syncFoldrs; }
    void SetSyncFoldrs(bool v) { m_syncFoldrs = v; }
    bool SyncFiles() const { return m_syncFiles; }
    void SetSyncFiles(bool v) { m_syncFiles = v; }
    bool SyncOver() const { return m_syncOver; }
    void SetSyncOver(bool v) { m_syncOver = v; }
    bool SyncBackup() const { return m_syncBackup; }
    void SetSyncBackup(bool v) { m_syncBackup = v; }
    QString TextViewer() const;
    // Where help is read when the local pages are missing; a setting with no built-in value.
    QString WebHelpAddress() const;
    // The recipient of feedback messages and the product's web site (without "http://");
    // settings with no built-in value.
    QString FeedbackAddress() const;
    QString WebSiteAddress() const;
    void SetTextViewer(const QString &v) { m_textViewer = v; }
    bool ZipFiles() const { return m_zipFiles; }
    void SetZipFiles(bool v) { m_zipFiles = v; }
    int16_t ZipRatio() const { return m_zipRatio; }
    void SetZipRatio(int16_t v) { m_zipRatio = v; }

private:
    // Only declared here, so its layout can change without touching the users of this header.
    struct Row;
    QString ReadOptionalValue(const QString &name) const;
    // Returns the address of the first row and passes the number of rows back through count. The
    // pointer carries no length, so a caller has to stay below count.
    static const Row *rows(size_t &count);

    void SaveRows(const std::vector<const Row *> &order);
    void SaveList(const QString &key, const QStringList &list);
    // Static, so it cannot reach the fields; the caller has to assign the returned list to the
    // right one.
    static QStringList ReadList(const QVariant &pairs);

    DV::Ptr<DV::ITarvex> m_tarvex;
    QString m_creationError;
    // Starts false, so start values read before Load() can be told apart from loaded ones.
    bool m_loaded = false;

    // The initialisers from here on are what the getters return until Load() or a setter replaces
    // them, and what remains for the values after the point where a load failed.
    int16_t m_histCount = 10;
    bool m_viewLog = false;
    bool m_viewIniLog = false;
    bool m_showToolbar = true;
    bool m_showLegend = true;
    bool m_showDiffOnly = false;
    bool m_printerFriendly = false;
    bool m_writeable = false;
    QString m_lastSnpLoc;
    QString m_lastIniLoc;
    bool m_validateIniOnSave = true;
    // %TMP% is stored as plain text and the getter does not expand it, so whoever opens the file
    // has to do that first.
    QString m_iniErrFile = QStringLiteral("%TMP%/IniErr.log");
    bool m_iniShowErrLog = false;
    QString m_iniEmailFiles;
    bool m_iniShowEmailDlg = true;
    int16_t m_subfolders = 0;
    int16_t m_subLevel = 0;
    QString m_fileAttribs = QStringLiteral("ARH");
    // One comma-separated string without dots or blanks; the getter returns it whole, and
    // splitting is left to the reader.
    QString m_verExts = QStringLiteral("exe,dll,ocx,tlb");
    bool m_size = true;
    bool m_modDate = true;
    bool m_ver = true;
    bool m_attrib = false;
    bool m_incMisLft = true;
    bool m_incMisRgt = true;
    int32_t m_syncSide = 0;
    bool m_syncFoldrs = true;
    bool m_syncFiles = true;
    bool m_syncOver = true;
    bool m_syncBackup = true;
    QStringList m_leftSideList;
    QStringList m_rightSideList;
    QStringList m_leftCmpList;
    QStringList m_rightCmpList;
    QStringList m_filterList;
    QString m_textViewer = QStringLiteral("xdg-open");
    bool m_zipFiles = false;
    int16_t m_zipRatio = 5;
};

// Lets a QVariant carry a pointer to the settings. The class cannot be copied, so only the pointer
// travels, and it does not own the object.
Q_DECLARE_METATYPE(RegInfo *)
