/*
 * Splits a filter text into distinct lower-case patterns and tests names against them in written
 * order. CreateFilters starts from an empty list and passes each piece through Add, which shares
 * its lookup with Item and Remove.
 */
#include "Filters.h"

void Filters::Add(const std::shared_ptr<Filter> &objFltr)
{
    if (find(objFltr->FltrValue()) == m_items.end())
        m_items.push_back(objFltr);
}

Filters::List::const_iterator Filters::find(const QVariant &vntIndexKey) const
{
    // A string is taken as a pattern even when it looks like a number: "2" does not mean the
    // second filter.
    if (vntIndexKey.typeId() == QMetaType::QString) {
        const QString key = vntIndexKey.toString();
        return std::find_if(m_items.begin(), m_items.end(),
                            [&](const std::shared_ptr<Filter> &item) { return item->FltrValue() == key; });
    }
    bool isNumber = false;
    const qlonglong position = vntIndexKey.toLongLong(&isNumber);
    if (!isNumber || position < 1 || position > qlonglong(m_items.size()))
        return m_items.end();
    return m_items.begin() + (position - 1);
}

std::shared_ptr<Filter> Filters::Item(const QVariant &vntIndexKey) const
{
    const auto found = find(vntIndexKey);
    return found == m_items.end() ? nullptr : *found;
}

void Filters::Remove(const QVariant &vntIndexKey)
{
    const auto found = find(vntIndexKey);
    if (found != m_items.end())
        m_items.erase(found);
}

bool Filters::InFilter(const QString &strName) const
{
    for (const std::shared_ptr<Filter> &item : m_items) {
        // An invalid expression ends the test, so the patterns after it are not tried.
        if (!item->expression().isValid())
            return false;
        if (item->expression().match(strName).hasMatch())
            return true;
    }
    return false;
}

bool Filters::CreateFilters(const QString &sFilter)
{
    m_items.clear();
    QString text = sFilter.trimmed();
    // Looks at the whole text: "*.*,*.txt" leaves the flag false.
    m_isAll = text == QLatin1String("*.*") || text == QLatin1String("*");
    if (!text.isEmpty()) {
        text.replace(QLatin1Char(';'), QLatin1Char(','));
        // Lower case makes "*.TXT;*.txt" one pattern, since Add compares exactly.
        const QStringList pieces = text.toLower().split(QLatin1Char(','));
        for (const QString &piece : pieces) {
            const QString pattern = piece.trimmed();
            if (pattern.isEmpty())
                continue; // two separators in a row name no pattern
            auto filter = std::make_shared<Filter>();
            filter->SetFltrValue(pattern);
            Add(filter);
        }
    }
    return !m_items.empty();
}
