#pragma once

#include "Filter.h"

#include <QVariant>

#include <memory>
#include <vector>

// The distinct patterns of one filter text, in the order they were written.
class Filters {
public:
    using List = std::vector<std::shared_ptr<Filter>>;

    // Adds the filter keyed by its pattern; a pattern already present is left as it is.
    void Add(const std::shared_ptr<Filter> &objFltr);
    // A pattern text (letter case counts, as stored) or a 1-based position; nullptr when absent.
    std::shared_ptr<Filter> Item(const QVariant &vntIndexKey) const;
    int32_t Count() const { return int32_t(m_items.size()); }
    void Remove(const QVariant &vntIndexKey);
    List::const_iterator begin() const { return m_items.begin(); }
    List::const_iterator end() const { return m_items.end(); }
    QVariant IsAll() const { return m_isAll; }

    // True when any pattern's expression occurs in the name, letter case ignored.
    bool InFilter(const QString &strName) const;
    // Parses a filter text into a fresh list; true when it holds at least one pattern.
    bool CreateFilters(const QString &sFilter);

private:
    List::const_iterator find(const QVariant &vntIndexKey) const;

    List m_items;
    bool m_isAll = false;
};
