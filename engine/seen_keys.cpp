#include "engine/seen_keys.h"

namespace {

int HexDigitValue(QChar digit) {
    const char16_t unit = digit.unicode();
    return unit <= u'9' ? unit - u'0' : unit - u'A' + 10;
}

} // namespace

KeyDigest KeyDigest::FromKey(const DuplicateKey& key) {
    Q_ASSERT(key.size() == 2 * CMd5Digest::DigestSize);
    KeyDigest digest;
    for (std::size_t i = 0; i < digest.bytes.size(); ++i) {
        const auto at = static_cast<qsizetype>(2 * i);
        digest.bytes[i] =
            static_cast<std::uint8_t>(HexDigitValue(key[at]) << 4 | HexDigitValue(key[at + 1]));
    }
    return digest;
}

ItemIdentity ItemIdentity::FromEntryId(const QString& strEntryId) {
    ItemIdentity identity;
    if (strEntryId.isEmpty())
        return identity;
    // A fixed seed: the digest must not change while a run keeps it. The halves of the hash
    // are folded so that every bit of it counts.
    const auto hash = static_cast<std::uint64_t>(qHash(strEntryId, std::size_t{0}));
    identity.m_nDigest = static_cast<std::uint32_t>(hash ^ (hash >> 32));
    return identity;
}

std::pair<CSeenKeyMap::iterator, bool> CSeenKeyMap::emplace(const DuplicateKey& key, int nIndex,
                                                            ItemIdentity identity) {
    const KeyDigest digest = KeyDigest::FromKey(key);
    const iterator found = m_keys.find(digest);
    if (found != m_keys.end())
        return {found, false};
    return {m_keys.emplace(digest, FirstOccurrence{nIndex, identity}), true};
}
