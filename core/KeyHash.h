#pragma once

#include <QStringView>

#include <cstdint>

// A hash of a matching key that can be fed in pieces, so that a key built from its path and
// name hashes like the whole text without being built.
class KeyHash {
public:
    KeyHash &add(QStringView piece)
    {
        for (QChar c : piece)
            m_value = (m_value ^ c.unicode()) * 0x100000001b3ull;
        return *this;
    }
    KeyHash &add(QChar c) { return add(QStringView(&c, 1)); }
    size_t value() const { return size_t(m_value ^ (m_value >> 29)); }

    // The hash of a key made of key path and key name the way MakeKey joins them.
    static size_t ofPieces(QStringView keyPath, QStringView keyName)
    {
        KeyHash hash;
        if (keyPath.isEmpty())
            hash.add(QLatin1Char(' '));
        else
            hash.add(keyPath).add(QLatin1Char('/'));
        return hash.add(keyName).value();
    }
    static size_t of(QStringView key) { return KeyHash().add(key).value(); }

    // True when key is the text MakeKey builds from the two pieces.
    static bool piecesEqual(QStringView key, QStringView keyPath, QStringView keyName)
    {
        if (keyPath.isEmpty())
            return key.size() == keyName.size() + 1 && key.front() == QLatin1Char(' ') && key.mid(1) == keyName;
        return key.size() == keyPath.size() + 1 + keyName.size() && key.startsWith(keyPath)
            && key[keyPath.size()] == QLatin1Char('/') && key.mid(keyPath.size() + 1) == keyName;
    }

private:
    uint64_t m_value = 0xcbf29ce484222325ull;
};
