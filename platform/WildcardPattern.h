#pragma once

#include <QString>

namespace DV::Platform {

// A folder-search pattern: "*" any run of characters, "?" exactly one, every other character
// itself; letter case ignored; the pattern must match the whole name. A name without a point
// also matches as if it ended in one ("*.*" takes every file).
class WildcardPattern {
public:
    explicit WildcardPattern(const QString &pattern);

    bool matches(QStringView name) const;
    const QString &pattern() const { return m_pattern; }

private:
    bool matchesWhole(QStringView name) const;

    QString m_pattern; // case-folded
};

} // namespace DV::Platform
