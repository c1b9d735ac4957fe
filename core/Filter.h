#pragma once

#include <QRegularExpression>
#include <QString>

// One pattern of a filter text with the regular expression made from it.
class Filter {
public:
    // Builds the expression, then stores the pattern.
    void SetFltrValue(const QString &sValue);
    QString FltrValue() const { return m_value; }
    QString RegExpValue() const { return m_regExp; }

    // The expression compiled once, letter case ignored; invalid when the text is not valid.
    const QRegularExpression &expression() const { return m_expression; }

    static QString BuildRegExp(const QString &pattern);

private:
    QString m_value;
    QString m_regExp;
    QRegularExpression m_expression;
};
