#include "WildcardPattern.h"

namespace DV::Platform {

WildcardPattern::WildcardPattern(const QString &pattern) : m_pattern(pattern.toCaseFolded()) { }

bool WildcardPattern::matches(QStringView name) const
{
    // A name without a point matches as if it ended in one, so "*.*" and "readme.*" take "readme".
    if (matchesWhole(name))
        return true;
    return !name.contains(QLatin1Char('.')) && matchesWhole(name.toString() + QLatin1Char('.'));
}

bool WildcardPattern::matchesWhole(QStringView name) const
{
    // Greedy match that remembers the last "*" and retries from there.
    const QChar *p = m_pattern.constData();
    const qsizetype pSize = m_pattern.size();
    qsizetype pi = 0, ni = 0;
    qsizetype starAt = -1, resumeAt = 0;
    while (ni < name.size()) {
        if (pi < pSize && p[pi] == QLatin1Char('*')) {
            starAt = pi++;
            resumeAt = ni;
        } else if (pi < pSize && (p[pi] == QLatin1Char('?') || p[pi] == name[ni].toCaseFolded())) {
            ++pi;
            ++ni;
        } else if (starAt >= 0) {
            pi = starAt + 1;
            ni = ++resumeAt;
        } else {
            return false;
        }
    }
    while (pi < pSize && p[pi] == QLatin1Char('*'))
        ++pi;
    return pi == pSize;
}

} // namespace DV::Platform
