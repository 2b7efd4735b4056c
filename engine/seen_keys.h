#pragma once
// The duplicate keys seen in a run's search scope, each with the 1-based index, within its
// folder, of the first item seen with it.
//
// A key is 32 uppercase hexadecimal digits, so it is kept as the 16 bytes that the digits
// spell: equal keys give equal bytes and different keys different bytes, so every lookup
// answers as it would on the key texts. A hash of those bytes then holds a key in some 25
// bytes, where a tree of strings took 176, which matters on stores of a million items.

#include "engine/duplicate_key.h"

#include <QHash>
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

class CSeenKeyMap {
public:
    using iterator = QHash<KeyDigest, int>::iterator;

    iterator find(const DuplicateKey& key) { return m_keys.find(KeyDigest::FromKey(key)); }
    iterator end() { return m_keys.end(); }
    // Records a key not seen yet; a key already there keeps its index.
    std::pair<iterator, bool> emplace(const DuplicateKey& key, int nIndex);
    std::size_t size() const { return static_cast<std::size_t>(m_keys.size()); }
    bool empty() const { return m_keys.isEmpty(); }
    void clear() { m_keys.clear(); }

private:
    QHash<KeyDigest, int> m_keys;
};
