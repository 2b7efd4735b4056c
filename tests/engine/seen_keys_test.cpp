// The seen keys answer every lookup as a map of the key texts would.

#include "engine/seen_keys.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

#include <map>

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
