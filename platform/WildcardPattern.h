#pragma once

#include <QString>

namespace DV::Platform {

// A folder-search pattern: "*" any run of characters, "?" exactly one, every other character
// itself; letter case ignored; the pattern must match the whole name.
class WildcardPattern {
public:
    explicit WildcardPattern(const QString &pattern);

    bool matches(QStringView name) const;
    const QString &pattern() const { return m_pattern; }

private:
    QString m_pattern; // case-folded
};

} // namespace DV::Platform
