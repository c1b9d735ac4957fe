/*
 * Overloads that GoogleTest finds by argument-dependent lookup, which is why they stand in the
 * namespace of the Qt types.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Readable test output.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (const QString &text : list)
        *os << " \"" << text.toStdString() << '"';
    *os << " }";
}
QT_END_NAMESPACE
