#pragma once
// The duplicate keys seen in a run's search scope, each with the 1-based index, within its
// folder, of the first item seen with it, and what identifies that item in its store.
//
// A key is 32 uppercase hexadecimal digits, so it is kept as the 16 bytes that the digits
// spell: equal keys give equal bytes and different keys different bytes, so every lookup
// answers as it would on the key texts. A hash of those bytes then holds a key in some 25
// bytes, where a tree of strings took 176, which matters on stores of a million items.

#include "engine/duplicate_key.h"

#include <QHash>
#include <QSet>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

// The bytes that a duplicate key spells.
struct KeyDigest {
    std::array<std::uint8_t, CMd5Digest::DigestSize> bytes{};

    // `key` must be a duplicate key: 32 uppercase hexadecimal digits.
    static KeyDigest FromKey(const DuplicateKey& key);

    friend bool operator==(const KeyDigest&, const KeyDigest&) = default;
    friend std::size_t qHash(const KeyDigest& digest, std::size_t seed = 0) noexcept {
        return qHashBits(digest.bytes.data(), digest.bytes.size(), seed);
    }
};

// What tells one item of a store from every other, as a run keeps it beside each key: a
// 32-bit digest of its entry id, small enough that a key with its first occurrence still fits
// in some 45 bytes. A store that gives no entry id gives no identity, and an item without one
// is never taken for another listing of an item. Two different entry ids give equal digests
// about once in 2^32 pairs; a real duplicate so met is left as it is and reported, never
// changed by mistake.
class ItemIdentity {
public:
    ItemIdentity() = default;
    static ItemIdentity FromEntryId(const QString& strEntryId);

    // Both name the same item of the store.
    bool IsSameItem(const ItemIdentity& other) const {
        return m_nDigest != 0 && m_nDigest == other.m_nDigest;
    }

private:
    std::uint32_t m_nDigest = 0;
};

// Items of a store told apart by their entry ids: those that a run has moved or copied into a
// folder of the file in hand (so that the folder's own scan passes them by), or those without
// a key that a folder's listing has given (so that a second listing of one is told). Each is
// kept by a 64-bit digest of its entry id: unlike an item identity, which two of a million
// items share now and then, two entry ids meet there about once in 2^64 pairs, so no other
// item is taken for one of them.
class CEntryIdSet {
public:
    // An item without an entry id is not kept.
    void Add(const QString& strEntryId) {
        if (!strEntryId.isEmpty())
            m_digests.insert(Digest(strEntryId));
    }
    bool Contains(const QString& strEntryId) const {
        return !strEntryId.isEmpty() && m_digests.contains(Digest(strEntryId));
    }
    bool empty() const { return m_digests.isEmpty(); }
    void clear() { m_digests.clear(); }

private:
    static_assert(sizeof(std::size_t) == sizeof(std::uint64_t), "a digest of 64 bits");
    // A fixed seed: the digest must not change while a run keeps it.
    static std::uint64_t Digest(const QString& strEntryId) {
        return qHash(strEntryId, std::size_t{0});
    }

    QSet<std::uint64_t> m_digests;
};

// The first item seen with a key.
struct FirstOccurrence {
    int nIndex = 0; // 1-based, within its folder
    ItemIdentity identity;
};

class CSeenKeyMap {
public:
    using iterator = QHash<KeyDigest, FirstOccurrence>::iterator;

    iterator find(const DuplicateKey& key) { return m_keys.find(KeyDigest::FromKey(key)); }
    iterator end() { return m_keys.end(); }
    // Records a key not seen yet; a key already there keeps its first occurrence.
    std::pair<iterator, bool> emplace(const DuplicateKey& key, int nIndex,
                                      ItemIdentity identity = {});
    std::size_t size() const { return static_cast<std::size_t>(m_keys.size()); }
    bool empty() const { return m_keys.isEmpty(); }
    void clear() { m_keys.clear(); }

private:
    QHash<KeyDigest, FirstOccurrence> m_keys;
};
