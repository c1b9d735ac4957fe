#pragma once

#include "DVObject.h"
#include "IFileInfo.h"

#include <QString>
#include <QStringList>

#include <vector>

// The log lines of a synchronisation in order. A "Current" line is kept as its record until
// the lines are asked for, so that a run whose log nobody reads builds none of them.
class SyncLog {
public:
    void add(const QString &line);
    // fits: the record's RelativeName can stand in a line.
    void addCurrent(const DV::Ptr<DV::IFileInfo> &record, bool fits);
    bool isEmpty() const { return m_entries.empty(); }
    QStringList lines() const;
    // The lines that are warnings, the same as those of lines(), building no other line.
    QStringList warnings() const;

    // The line as the log holds it: a line naming a file no text line can hold becomes a warning.
    static QString fitted(const QString &text);
    static QString currentLine(DV::IFileInfo &record);

private:
    struct Entry {
        QString line;
        DV::Ptr<DV::IFileInfo> current; // set for a "Current" line not built yet
        bool fits = true;
    };
    std::vector<Entry> m_entries;
};
