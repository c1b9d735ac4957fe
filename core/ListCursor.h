#pragma once

#include <QVariant>

#include <cstdint>

// The 1-based cursor of a collection. The size is passed on each call, so the cursor stays
// valid while the list grows or shrinks; moving never tests bounds, reading does.
class ListCursor {
public:
    void moveFirst(int64_t count) { m_position = count == 0 ? 0 : 1; }
    void moveNext() { ++m_position; }
    void movePrev() { --m_position; }
    void moveLast(int64_t count) { m_position = count; }
    bool bof(int64_t count) const { return count == 0 || m_position < 1; }
    bool eof(int64_t count) const { return count == 0 || m_position > count; }

    // The 0-based index the cursor stands on, or -1 outside 1 to count.
    int64_t index(int64_t count) const { return inRange(m_position, count); }

    // The 0-based index of a 1-based position held in a value, or -1 when it holds none in range.
    static int64_t indexOf(const QVariant &position, int64_t count)
    {
        bool isNumber = false;
        const qlonglong value = position.toLongLong(&isNumber);
        return isNumber ? inRange(value, count) : -1;
    }

private:
    static int64_t inRange(int64_t position, int64_t count)
    {
        return position >= 1 && position <= count ? position - 1 : -1;
    }

    int64_t m_position = 0;
};
