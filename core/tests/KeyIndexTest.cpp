/*
 * Compares KeyIndex with a std::map over a long random run of inserts and removals, and checks
 * that KeyHash treats a key in two pieces like the joined text. The entries own the records, while
 * the index and the map hold plain pointers to them, so the entries must outlive both.
 */
#include "KeyHash.h"
#include "KeyIndex.h"

#include <QString>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

namespace {

// A record with a key of its own; every fourth key collides on purpose in its hash.
struct Entry {
    QString key;
    QString Key() const { return key; }
    bool keyEquals(QStringView other) const { return QStringView(key) == other; }
    size_t keyHash() const { return hashOf(key); }
    // Keys of four digits, such as 1000 and 4999, share the hash 7, so the index has to tell them
    // apart with keyEquals.
    static size_t hashOf(QStringView key) { return key.size() % 4 == 0 ? 7 : KeyHash::of(key); }
};

TEST(KeyIndex, InsertsFindsAndRemovesLikeAMap)
{
    std::mt19937 random(42);
    std::vector<std::unique_ptr<Entry>> entries;
    for (int i = 0; i < 3000; ++i)
        entries.push_back(std::make_unique<Entry>(Entry{QString::number(random() % 5000)}));
    KeyIndex<Entry> index;
    std::map<QString, Entry *> expected;
    for (int round = 0; round < 20000; ++round) {
        Entry *entry = entries[random() % entries.size()].get();
        const auto found = expected.find(entry->key);
        if (random() % 3 == 0 && found != expected.end()) {
            // Removes the stored record, which may be a different object from entry with an equal
            // key.
            index.remove(found->second);
            expected.erase(found);
        } else {
            // A key already present is refused and the first record stays, just as emplace leaves
            // the map unchanged.
            EXPECT_EQ(index.insert(entry), found == expected.end());
            expected.emplace(entry->key, entry);
        }
    }
    for (const auto &entry : entries) {
        const auto found = expected.find(entry->key);
        EXPECT_EQ(index.find(entry->key, Entry::hashOf(entry->key)),
                  found == expected.end() ? nullptr : found->second);
    }
}

TEST(KeyHash, PiecesHashAndCompareLikeTheJoinedKey)
{
    EXPECT_EQ(KeyHash::ofPieces(u"", u"x.txt"), KeyHash::of(u" x.txt"));
    EXPECT_EQ(KeyHash::ofPieces(u"../a", u"x.txt"), KeyHash::of(u"../a/x.txt"));
    EXPECT_TRUE(KeyHash::piecesEqual(u" x.txt", u"", u"x.txt"));
    EXPECT_TRUE(KeyHash::piecesEqual(u"../a/x.txt", u"../a", u"x.txt"));
    // The pieces join to "../a/x/txt", which has the same length and differs only at the
    // separator.
    EXPECT_FALSE(KeyHash::piecesEqual(u"../a/x.txt", u"../a/x", u"txt"));
    EXPECT_FALSE(KeyHash::piecesEqual(u"x.txt", u"", u"x.txt"));
    // An empty path still contributes its space, so the joined key is " " and not empty.
    EXPECT_FALSE(KeyHash::piecesEqual(u"", u"", u""));
}

} // namespace
