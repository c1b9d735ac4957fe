#pragma once

#include "DVPtr.h"
#include "IFileInfoCompare.h"

#include <QObject>

class CopyProgressDialog;
class MainWindow;

// Copy Marked Files: the marked rows' files go from one side to the other inside the
// copy-progress dialog, asking before a file is replaced; each copied file joins the
// target side collection and its row shows the newly compared pair.
class CopyCommand : public QObject {
    Q_OBJECT

public:
    explicit CopyCommand(MainWindow &window);

    // side: the source, 0 left or 1 right.
    void CopyMarkedFiles(int side);
    // The copy loop; the progress dialog runs it once it is shown.
    void ProcessFileCopy(CopyProgressDialog &dialog);
    // The pair of both sides' records for the key; none when it cannot be built.
    DV::Ptr<DV::IFileInfoCompare> CreateCompareForKey(const QString &key) const;

    int CopySide() const { return m_lCopySide; }
    int Copied() const { return m_lCopied; }

private:
    // The answer of the replace question as its bit flags.
    int32_t AskReplace(CopyProgressDialog &dialog, const QString &source, const QString &destination, bool showAll);
    QString SourceFile(const QString &key) const;
    // Copies in chunks that the dialog shows; Cancel leaves the target as it was.
    void CopyFile(CopyProgressDialog &dialog, int row, const QString &key, const QString &source,
                  const QString &folder, const QString &destination);

    MainWindow &w;
    int m_lCopySide = 0;
    int m_lCopied = 0;
};
