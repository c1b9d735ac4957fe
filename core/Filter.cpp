/*
 * Turns a wildcard pattern into a compiled regular expression.
 */
#include "Filter.h"

void Filter::SetFltrValue(const QString &sValue)
{
    m_regExp = BuildRegExp(sValue);
    m_expression = QRegularExpression(m_regExp, QRegularExpression::CaseInsensitiveOption);
    m_value = sValue;
}

QString Filter::BuildRegExp(const QString &pattern)
{
    QString expression = pattern;
    // Dots go first, or those in each .* would be escaped too: *.txt gives (.*[\.]txt).
    expression.replace(QLatin1Char('.'), QStringLiteral("[\\.]"));
    expression.replace(QLatin1Char('*'), QStringLiteral(".*"));
    return QLatin1Char('(') + expression + QLatin1Char(')');
}
