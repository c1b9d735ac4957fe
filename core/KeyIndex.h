#pragma once

#include <QStringView>

#include <vector>

// Finds records by matching key. Holds plain pointers to records that a list owns; T has
// keyHash() and keyEquals(QStringView). Open addressing with linear probing.
template <typename T>
class KeyIndex {
public:
    bool isBuilt() const { return m_built; }

    void invalidate()
    {
        m_slots.clear();
        m_count = 0;
        m_built = false;
    }

    template <typename List>
    void build(const List &records)
    {
        invalidate();
        m_built = true;
        reserveFor(records.size());
        for (const auto &record : records)
            insert(&*record);
    }

    T *find(QStringView key, size_t hash) const
    {
        return findIf(hash, [key](const T &record) { return record.keyEquals(key); });
    }

    // The record of the given key hash that sameKey accepts.
    template <typename SameKey>
    T *findIf(size_t hash, const SameKey &sameKey) const
    {
        if (m_slots.empty())
            return nullptr;
        for (size_t i = hash & mask();; i = (i + 1) & mask()) {
            T *record = m_slots[i];
            if (!record)
                return nullptr;
            if (sameKey(*record))
                return record;
        }
    }

    // False when a record with the same key is indexed already.
    bool insert(T *record)
    {
        reserveFor(m_count + 1);
        size_t i = record->keyHash() & mask();
        for (; m_slots[i]; i = (i + 1) & mask()) {
            if (sameKey(m_slots[i], record))
                return false;
        }
        m_slots[i] = record;
        ++m_count;
        return true;
    }

    void remove(T *record)
    {
        if (m_slots.empty())
            return;
        size_t i = record->keyHash() & mask();
        while (m_slots[i] != record) {
            if (!m_slots[i])
                return;
            i = (i + 1) & mask();
        }
        // Shift later entries of the probe run back so that no gap breaks a search.
        for (size_t gap = i, j = (i + 1) & mask();; j = (j + 1) & mask()) {
            T *moving = m_slots[j];
            if (!moving) {
                m_slots[gap] = nullptr;
                break;
            }
            const size_t home = moving->keyHash() & mask();
            if (((j - home) & mask()) >= ((j - gap) & mask())) {
                m_slots[gap] = moving;
                gap = j;
            }
        }
        --m_count;
    }

private:
    size_t mask() const { return m_slots.size() - 1; }

    static bool sameKey(const T *a, const T *b) { return a->keyHash() == b->keyHash() && a->keyEquals(b->Key()); }

    void reserveFor(size_t count)
    {
        if (count * 2 <= m_slots.size())
            return;
        size_t size = 16;
        while (size < count * 2)
            size *= 2;
        std::vector<T *> old = std::move(m_slots);
        m_slots.assign(size, nullptr);
        for (T *record : old) {
            if (!record)
                continue;
            size_t i = record->keyHash() & mask();
            while (m_slots[i])
                i = (i + 1) & mask();
            m_slots[i] = record;
        }
    }

    std::vector<T *> m_slots;
    size_t m_count = 0;
    bool m_built = false;
};
