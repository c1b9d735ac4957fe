/*
 * Keeps the actions in a QList and turns the 1-based positions of callers into its 0-based
 * indexes. Changes check their arguments first and raise DV::Error, so a rejected call leaves the
 * list as it was. Reading with item() does not raise.
 */
#include "IniActionList.h"

#include "DVError.h"

#include <vector>

namespace {

constexpr uint32_t ErrInvalidCall = 5;
constexpr uint32_t ErrSubscript = 9;
constexpr uint32_t ErrTypeMismatch = 13;
constexpr uint32_t ErrDuplicateKey = 457;

[[noreturn]] void raise(uint32_t number, const char *source, const char *description)
{
    throw DV::Error(number, QLatin1String(source), QLatin1String(description));
}

} // namespace

DV::Ptr<DV::IINIAction> IniActionList::item(int32_t position) const
{
    return isValid(position) ? m_entries[position - 1].action : nullptr;
}

void IniActionList::requireValid(int32_t position, const char *source) const
{
    if (!isValid(position))
        raise(ErrSubscript, source, "Subscript out of range");
}

void IniActionList::add(DV::Ptr<DV::IINIAction> action, const QString &key)
{
    // An empty key is not compared, so any number of actions without a key can stand in the list.
    // Other keys ignore case: "ACTION1" collides with "Action1".
    if (!key.isEmpty()) {
        for (const Entry &entry : m_entries) {
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                raise(ErrDuplicateKey, "IniActs.Add",
                      "This key is already associated with an element of this collection");
        }
    }
    m_entries.append({key, std::move(action)});
}

void IniActionList::remove(int32_t position)
{
    requireValid(position, "IniActs.Delete");
    m_entries.removeAt(position - 1);
}

void IniActionList::move(int32_t index, int32_t before)
{
    if (index == before)
        return;
    requireValid(index, "IniActs.MoveAction");
    requireValid(before, "IniActs.MoveAction");
    const Entry moved = m_entries.takeAt(index - 1);
    // Taking the action out shifts later ones down by one. With A B C D, move(1, 4) removes A, D
    // drops to position 3, and the insert gives B C A D. For move(4, 2) nothing before the target
    // shifts: A D B C.
    if (index < before)
        --before;
    m_entries.insert(before - 1, moved);
}

void IniActionList::reorder(const QVariant &order)
{
    if (!order.canConvert<QVariantList>())
        raise(ErrTypeMismatch, "IniActs.ReorderActions", "Type mismatch");
    const QVariantList positions = order.value<QVariantList>();
    if (positions.size() != m_entries.size())
        raise(ErrInvalidCall, "IniActs.ReorderActions", "Invalid procedure call or argument");
    // Equal size, valid range and no position taken twice together prove a permutation, so no
    // action is lost or doubled.
    std::vector<bool> taken(m_entries.size(), false);
    QList<Entry> reordered;
    reordered.reserve(m_entries.size());
    for (const QVariant &element : positions) {
        bool isNumber = false;
        const int position = element.toInt(&isNumber);
        if (!isNumber)
            raise(ErrTypeMismatch, "IniActs.ReorderActions", "Type mismatch");
        requireValid(position, "IniActs.ReorderActions");
        if (taken[position - 1])
            raise(ErrInvalidCall, "IniActs.ReorderActions", "Invalid procedure call or argument");
        taken[position - 1] = true;
        reordered.append({QString(), m_entries[position - 1].action});
    }
    // Replaced only after the last element has passed. The order 3, 1, 2 turns A B C into C A B.
    m_entries = std::move(reordered);
}
