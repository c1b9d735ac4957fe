#pragma once

#include "DVPtr.h"
#include "IINIAction.h"

#include <QList>
#include <QString>
#include <QVariant>

// The ordered actions of an action INI document, positions 1-based. Actions read from a
// file carry the key of their section; invalid positions raise "Subscript out of range".
class IniActionList {
public:
    int32_t count() const { return int32_t(m_entries.size()); }

    // The action at the position, or a null reference when there is none.
    DV::Ptr<DV::IINIAction> item(int32_t position) const;

    // Appends; a key that is already in the list raises.
    void add(DV::Ptr<DV::IINIAction> action, const QString &key = {});
    void remove(int32_t position);
    // Moves the action at index so that it stands right before the action now at before.
    void move(int32_t index, int32_t before);
    // order: a list of 1-based positions, a permutation of 1 to count(); drops the keys.
    void reorder(const QVariant &order);

private:
    struct Entry {
        QString key;
        DV::Ptr<DV::IINIAction> action;
    };

    bool isValid(int32_t position) const { return position >= 1 && position <= count(); }
    void requireValid(int32_t position, const char *source) const;

    QList<Entry> m_entries;
};
