// The seen keys answer every lookup as a map of the key texts would, and a set of items by
// entry id tells each from all others.

#include "engine/seen_keys.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

namespace {

// Keys that differ from a base key in one digit at either end, in the middle, and in every
// digit value, beside the digests of many texts.
QStringList KeysToCompare() {
    QStringList keys;
    const QString base = CMd5Digest::DigestText(QStringLiteral("base"));
    keys << base;
    for (const int at : {0, 1, 15, 16, 30, 31}) {
        for (const QChar digit : QStringLiteral("0123456789ABCDEF")) {
            QString key = base;
            key[at] = digit;
            keys << key;
        }
    }
    for (int i = 0; i < 2000; ++i)
        keys << CMd5Digest::DigestText(QString::number(i % 1500));
    return keys;
}

TEST(SeenKeys, AnswerLikeAMapOfTheKeyTexts) {
    CSeenKeyMap seen;
    std::map<QString, int> texts;
    int index = 0;
    for (const QString& key : KeysToCompare()) {
        ++index;
        const bool bKnown = texts.contains(key);
        EXPECT_EQ(seen.find(key) != seen.end(), bKnown) << key.toStdString();
        const auto [it, bAdded] = seen.emplace(key, index);
        EXPECT_EQ(bAdded, !bKnown) << key.toStdString();
        texts.emplace(key, index);
        EXPECT_EQ(it.value().nIndex, texts.at(key))
            << key.toStdString(); // a repeat keeps the first index
        EXPECT_EQ(seen.size(), texts.size());
    }
    seen.clear();
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(seen.find(texts.begin()->first) == seen.end());
}

} // namespace

namespace {

// Two entry ids whose 32-bit item identities are equal: hexadecimal numbers, as the store's
// entry ids are, searched until two meet.
std::pair<QString, QString> EntryIdsOfOneIdentity() {
    std::unordered_map<std::uint32_t, QString> byDigest;
    for (quint64 n = 1;; ++n) {
        const QString entryId = QString::number(n, 16);
        const auto hash = static_cast<std::uint64_t>(qHash(entryId, std::size_t{0}));
        const auto digest = static_cast<std::uint32_t>(hash ^ (hash >> 32));
        const auto [it, bAdded] = byDigest.emplace(digest, entryId);
        if (!bAdded)
            return {it->second, entryId};
    }
}

// An item kept in the set (one that a run placed, say) is told from every other item by its
// entry id: one whose item identity happens to be equal is not taken for it.
TEST(EntryIdSet, TellsItemsApartByTheirEntryIds) {
    const auto [placedId, otherId] = EntryIdsOfOneIdentity();
    ASSERT_TRUE(ItemIdentity::FromEntryId(placedId).IsSameItem(ItemIdentity::FromEntryId(otherId)))
        << "the search is meant to find two entry ids of one identity";
    CEntryIdSet placed;
    placed.Add(placedId);
    EXPECT_TRUE(placed.Contains(placedId));
    EXPECT_FALSE(placed.Contains(otherId)) << otherId.toStdString();
    placed.Add(QString());
    EXPECT_FALSE(placed.Contains(QString())) << "an item without an entry id is never placed";
}

} // namespace
