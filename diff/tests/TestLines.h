#pragma once

#include "AlignmentTypes.h"
#include "LineStore.h"

#include <QStringList>

#include <ostream>

// A UTF-8 line store holding these lines, each ended by LF.
inline DV::Diff::LineStore storeOf(const QStringList &lines)
{
    QByteArray data;
    for (const QString &line : lines)
        data += line.toUtf8() + '\n';
    return DV::Diff::LineStore(data, 0, DV::Diff::TextEncoding::Utf8);
}

namespace DV::Diff {
inline void PrintTo(const ResultRow &row, std::ostream *os)
{
    *os << "(" << row.left << "," << row.right << ")";
}
} // namespace DV::Diff
