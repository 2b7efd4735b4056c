#pragma once
// MD5 (RFC 1321) and the duplicate key built from it.
//
// A key text is UTF-16. It is turned into bytes one code unit at a time:
//   - a unit from U+0001 to U+00FF is the one byte of the same value, so Latin-1 and ASCII
//     texts are digested as their plain bytes;
//   - every other unit (U+0000 and anything above U+00FF, surrogate halves included) is
//     written as a zero byte followed by the unit's two bytes, low byte first.
// No one-byte unit yields a zero byte, so a reader of the bytes always knows where each unit
// starts: the encoding can be decoded back to the key text, and two different key texts never
// digest the same bytes.

#include <QByteArray>
#include <QString>

#include <cstdint>

// The MD5 working state: chaining words, the count of bits taken in (low word first) and the
// partial input block.
struct Md5Context {
    std::uint32_t buf[4];
    std::uint32_t bits[2];
    unsigned char in[64];
};

class CMd5Digest {
public:
    static constexpr int DigestSize = 16;

    static void Init(Md5Context* ctx);
    static void Update(Md5Context* ctx, const unsigned char* data, unsigned len);
    static void Final(unsigned char digest[DigestSize], Md5Context* ctx);
    // One 64-byte block folded into the chaining words.
    static void Transform(std::uint32_t buf[4], const std::uint32_t in[16]);
    // Puts `longs` 32-bit words into the machine's order from little-endian bytes; nothing to
    // do on a little-endian machine.
    static void ByteReverse(unsigned char* buf, unsigned longs);

    // The duplicate key of a key text: the digest of its bytes as 32 uppercase hex digits.
    static QString DigestText(QString keyText);
    // The bytes that DigestText digests for a key text.
    static QByteArray KeyTextBytes(const QString& keyText);
};
