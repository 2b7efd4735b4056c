/*
 * Computes MD5 over a key text and returns it as 32 uppercase hex digits. DigestText encodes the
 * text with EncodeKeyText and feeds the bytes through Init, Update and Final, which must run in
 * that order on one context; Final wipes the context. Update keeps up to 63 bytes in ctx->in
 * between calls and passes each full 64-byte block to TransformBytes, which orders its words
 * little-endian before Transform mixes them into the four-word state.
 */
#include "engine/md5_digest.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

// The four auxiliary functions of RFC 1321, F written in its cheaper equivalent form.
constexpr std::uint32_t F1(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    // Picks each bit from y where x has a 1 and from z where x has a 0, like (x & y) | (~x & z)
    // with one operation fewer.
    return z ^ (x & (y ^ z));
}
constexpr std::uint32_t F2(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    // Rotating the arguments makes the selector pick x where z has a 1 bit and y elsewhere.
    return F1(z, x, y);
}
constexpr std::uint32_t F3(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return x ^ y ^ z;
}
constexpr std::uint32_t F4(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return y ^ (x | ~z);
}

template <std::uint32_t (*F)(std::uint32_t, std::uint32_t, std::uint32_t)>
inline void Step(std::uint32_t& w, std::uint32_t x, std::uint32_t y, std::uint32_t z,
                 std::uint32_t data, int s) {
    // w becomes x plus w rotated left by s after adding the round function and `data`, which the
    // caller gives as message word plus step constant; every sum wraps modulo 2^32.
    w += F(x, y, z) + data;
    w = std::rotl(w, s);
    w += x;
}

// Folds one block given as raw little-endian bytes, without reading the bytes through a
// pointer of another type.
void TransformBytes(std::uint32_t buf[4], const unsigned char* block) {
    // A copy, because ByteReverse rewrites in place and `block` may be the caller's const input.
    std::array<unsigned char, 64> bytes;
    std::memcpy(bytes.data(), block, bytes.size());
    CMd5Digest::ByteReverse(bytes.data(), 16);
    std::uint32_t words[16];
    // Read in native order, which after ByteReverse is the little-endian value of each group of
    // four bytes.
    std::memcpy(words, bytes.data(), sizeof words);
    CMd5Digest::Transform(buf, words);
}

// Feeds the key-text bytes to a sink in pieces, so that a long text needs no second copy. Each
// piece is at most a third of the buffer in units, so a piece always fits, wide units and all.
template <typename Sink> void EncodeKeyText(const QString& keyText, Sink&& sink) {
    // 512 units per piece at 3 bytes at most fill no more than the 1536 bytes of `out`.
    constexpr qsizetype bufferSize = 3 * 512;
    unsigned char out[bufferSize];
    const auto* units = keyText.utf16();
    const qsizetype size = keyText.size();
    for (qsizetype start = 0; start < size; start += bufferSize / 3) {
        const qsizetype end = std::min(size, start + bufferSize / 3);
        qsizetype used = 0;
        for (qsizetype i = start; i < end; ++i) {
            const auto unit = static_cast<char16_t>(units[i]);
            // Subtracting 1 as unsigned wraps U+0000 to a huge value, so one test takes exactly
            // U+0001 to U+00FF.
            if (static_cast<unsigned>(unit) - 1u < 0xFFu) { // U+0001 to U+00FF
                out[used++] = static_cast<unsigned char>(unit);
            } else {
                // U+20AC gives 00 AC 20 and U+0000 gives 00 00 00; one-byte units are never zero,
                // so a zero byte marks a wide unit and different texts never give the same bytes.
                out[used++] = 0;
                out[used++] = static_cast<unsigned char>(unit & 0xFF);
                out[used++] = static_cast<unsigned char>(unit >> 8);
            }
        }
        sink(out, used);
    }
}

} // namespace

void CMd5Digest::Init(Md5Context* ctx) {
    // The standard MD5 starting state; bits is the count of bits hashed so far, low word then high
    // word.
    ctx->buf[0] = 0x67452301;
    ctx->buf[1] = 0xefcdab89;
    ctx->buf[2] = 0x98badcfe;
    ctx->buf[3] = 0x10325476;
    ctx->bits[0] = 0;
    ctx->bits[1] = 0;
}

void CMd5Digest::Update(Md5Context* ctx, const unsigned char* data, unsigned len) {
    // Update the bit count.
    std::uint32_t t = ctx->bits[0];
    // The comparison catches the low word wrapping and carries; len >> 29 adds the bits of len * 8
    // beyond 32. Example: len 2^29 adds 0 to the low word and 1 to the high word.
    if ((ctx->bits[0] = t + (static_cast<std::uint32_t>(len) << 3)) < t)
        ctx->bits[1]++; // carry from low to high
    ctx->bits[1] += len >> 29;

    t = (t >> 3) & 0x3f; // bytes already waiting in ctx->in

    // Fill up a partial block first.
    if (t != 0) {
        unsigned char* p = ctx->in + t;
        t = 64 - t;
        // Example: 10 bytes waiting and len 60 make t 54, so the block is completed and
        // transformed and 6 bytes remain for ctx->in; with len 20 they are only appended.
        if (len < t) {
            std::memcpy(p, data, len);
            return;
        }
        std::memcpy(p, data, t);
        TransformBytes(ctx->buf, ctx->in);
        data += t;
        len -= t;
    }

    // Whole blocks straight from the input.
    while (len >= 64) {
        TransformBytes(ctx->buf, data);
        data += 64;
        len -= 64;
    }

    // Keep the rest for later.
    std::memcpy(ctx->in, data, len);
}

void CMd5Digest::Final(unsigned char digest[DigestSize], Md5Context* ctx) {
    // Bytes waiting, then the padding: one 0x80 byte and zeros up to 56 bytes mod 64.
    unsigned count = (ctx->bits[0] >> 3) & 0x3F;
    unsigned char* p = ctx->in + count;
    *p++ = 0x80;
    // Example: 10 bytes waiting put 0x80 at 10 and leave 53, so 45 zeros fill bytes 11 to 55; 60
    // waiting leave 3, too few for the 8-byte length, so an extra block follows.
    count = 64 - 1 - count; // room left in this block

    if (count < 8) {
        // No room for the length: pad this block out and start another.
        std::memset(p, 0, count);
        TransformBytes(ctx->buf, ctx->in);
        std::memset(ctx->in, 0, 56);
    } else {
        std::memset(p, 0, count - 8);
    }

    // The bit count, low word first, each word little-endian.
    for (int word = 0; word < 2; ++word)
        for (int byte = 0; byte < 4; ++byte)
            ctx->in[56 + word * 4 + byte] =
                static_cast<unsigned char>(ctx->bits[word] >> (8 * byte));
    // bits still counts only message bytes, since the padding went into ctx->in without Update.
    TransformBytes(ctx->buf, ctx->in);

    // Each state word is written little-endian, whatever the host's byte order.
    for (int word = 0; word < 4; ++word)
        for (int byte = 0; byte < 4; ++byte)
            digest[word * 4 + byte] = static_cast<unsigned char>(ctx->buf[word] >> (8 * byte));
    // Leave no trace of the input behind.
    std::memset(ctx, 0, sizeof *ctx);
}

void CMd5Digest::Transform(std::uint32_t buf[4], const std::uint32_t in[16]) {
    // Works on copies and adds them back at the end, so each block's result is added to the state
    // rather than replacing it.
    std::uint32_t a = buf[0];
    std::uint32_t b = buf[1];
    std::uint32_t c = buf[2];
    std::uint32_t d = buf[3];

    // Four rounds of sixteen steps, one round function each; every step takes one message word,
    // its own constant and shift, and a, b, c, d rotate roles each step.
    Step<F1>(a, b, c, d, in[0] + 0xd76aa478, 7);
    Step<F1>(d, a, b, c, in[1] + 0xe8c7b756, 12);
    Step<F1>(c, d, a, b, in[2] + 0x242070db, 17);
    Step<F1>(b, c, d, a, in[3] + 0xc1bdceee, 22);
    Step<F1>(a, b, c, d, in[4] + 0xf57c0faf, 7);
    Step<F1>(d, a, b, c, in[5] + 0x4787c62a, 12);
    Step<F1>(c, d, a, b, in[6] + 0xa8304613, 17);
    Step<F1>(b, c, d, a, in[7] + 0xfd469501, 22);
    Step<F1>(a, b, c, d, in[8] + 0x698098d8, 7);
    Step<F1>(d, a, b, c, in[9] + 0x8b44f7af, 12);
    Step<F1>(c, d, a, b, in[10] + 0xffff5bb1, 17);
    Step<F1>(b, c, d, a, in[11] + 0x895cd7be, 22);
    Step<F1>(a, b, c, d, in[12] + 0x6b901122, 7);
    Step<F1>(d, a, b, c, in[13] + 0xfd987193, 12);
    Step<F1>(c, d, a, b, in[14] + 0xa679438e, 17);
    Step<F1>(b, c, d, a, in[15] + 0x49b40821, 22);

    // Step i of this round takes word (1 + 5i) mod 16, the next round (5 + 3i) mod 16, the last 7i
    // mod 16.
    Step<F2>(a, b, c, d, in[1] + 0xf61e2562, 5);
    Step<F2>(d, a, b, c, in[6] + 0xc040b340, 9);
    Step<F2>(c, d, a, b, in[11] + 0x265e5a51, 14);
    Step<F2>(b, c, d, a, in[0] + 0xe9b6c7aa, 20);
    Step<F2>(a, b, c, d, in[5] + 0xd62f105d, 5);
    Step<F2>(d, a, b, c, in[10] + 0x02441453, 9);
    Step<F2>(c, d, a, b, in[15] + 0xd8a1e681, 14);
    Step<F2>(b, c, d, a, in[4] + 0xe7d3fbc8, 20);
    Step<F2>(a, b, c, d, in[9] + 0x21e1cde6, 5);
    Step<F2>(d, a, b, c, in[14] + 0xc33707d6, 9);
    Step<F2>(c, d, a, b, in[3] + 0xf4d50d87, 14);
    Step<F2>(b, c, d, a, in[8] + 0x455a14ed, 20);
    Step<F2>(a, b, c, d, in[13] + 0xa9e3e905, 5);
    Step<F2>(d, a, b, c, in[2] + 0xfcefa3f8, 9);
    Step<F2>(c, d, a, b, in[7] + 0x676f02d9, 14);
    Step<F2>(b, c, d, a, in[12] + 0x8d2a4c8a, 20);

    Step<F3>(a, b, c, d, in[5] + 0xfffa3942, 4);
    Step<F3>(d, a, b, c, in[8] + 0x8771f681, 11);
    Step<F3>(c, d, a, b, in[11] + 0x6d9d6122, 16);
    Step<F3>(b, c, d, a, in[14] + 0xfde5380c, 23);
    Step<F3>(a, b, c, d, in[1] + 0xa4beea44, 4);
    Step<F3>(d, a, b, c, in[4] + 0x4bdecfa9, 11);
    Step<F3>(c, d, a, b, in[7] + 0xf6bb4b60, 16);
    Step<F3>(b, c, d, a, in[10] + 0xbebfbc70, 23);
    Step<F3>(a, b, c, d, in[13] + 0x289b7ec6, 4);
    Step<F3>(d, a, b, c, in[0] + 0xeaa127fa, 11);
    Step<F3>(c, d, a, b, in[3] + 0xd4ef3085, 16);
    Step<F3>(b, c, d, a, in[6] + 0x04881d05, 23);
    Step<F3>(a, b, c, d, in[9] + 0xd9d4d039, 4);
    Step<F3>(d, a, b, c, in[12] + 0xe6db99e5, 11);
    Step<F3>(c, d, a, b, in[15] + 0x1fa27cf8, 16);
    Step<F3>(b, c, d, a, in[2] + 0xc4ac5665, 23);

    Step<F4>(a, b, c, d, in[0] + 0xf4292244, 6);
    Step<F4>(d, a, b, c, in[7] + 0x432aff97, 10);
    Step<F4>(c, d, a, b, in[14] + 0xab9423a7, 15);
    Step<F4>(b, c, d, a, in[5] + 0xfc93a039, 21);
    Step<F4>(a, b, c, d, in[12] + 0x655b59c3, 6);
    Step<F4>(d, a, b, c, in[3] + 0x8f0ccc92, 10);
    Step<F4>(c, d, a, b, in[10] + 0xffeff47d, 15);
    Step<F4>(b, c, d, a, in[1] + 0x85845dd1, 21);
    Step<F4>(a, b, c, d, in[8] + 0x6fa87e4f, 6);
    Step<F4>(d, a, b, c, in[15] + 0xfe2ce6e0, 10);
    Step<F4>(c, d, a, b, in[6] + 0xa3014314, 15);
    Step<F4>(b, c, d, a, in[13] + 0x4e0811a1, 21);
    Step<F4>(a, b, c, d, in[4] + 0xf7537e82, 6);
    Step<F4>(d, a, b, c, in[11] + 0xbd3af235, 10);
    Step<F4>(c, d, a, b, in[2] + 0x2ad7d2bb, 15);
    Step<F4>(b, c, d, a, in[9] + 0xeb86d391, 21);

    buf[0] += a;
    buf[1] += b;
    buf[2] += c;
    buf[3] += d;
}

void CMd5Digest::ByteReverse(unsigned char* buf, unsigned longs) {
    // On a little-endian host the bytes already lie in word order.
    if constexpr (std::endian::native == std::endian::little) {
        (void)buf;
        (void)longs;
    } else {
        for (; longs > 0; --longs, buf += 4) {
            // The bytes are assembled as a little-endian value and stored back natively, so
            // reading the memory as a word yields that value.
            const std::uint32_t word = static_cast<std::uint32_t>(buf[3]) << 24 |
                                       static_cast<std::uint32_t>(buf[2]) << 16 |
                                       static_cast<std::uint32_t>(buf[1]) << 8 | buf[0];
            std::memcpy(buf, &word, 4);
        }
    }
}

QString CMd5Digest::DigestText(QString keyText) {
    Md5Context ctx;
    Init(&ctx);
    EncodeKeyText(keyText, [&ctx](const unsigned char* bytes, qsizetype count) {
        Update(&ctx, bytes, static_cast<unsigned>(count));
    });
    unsigned char digest[DigestSize];
    Final(digest, &ctx);

    static constexpr char hex[] = "0123456789ABCDEF";
    // Two digits per byte, high nibble first: 0x3C gives "3C", so 16 bytes give 32 characters.
    QString key(2 * DigestSize, Qt::Uninitialized);
    QChar* out = key.data();
    for (const unsigned char byte : digest) {
        *out++ = QLatin1Char(hex[byte >> 4]);
        *out++ = QLatin1Char(hex[byte & 0x0F]);
    }
    return key;
}

QByteArray CMd5Digest::KeyTextBytes(const QString& keyText) {
    // The same bytes DigestText feeds to Update, in the same order, gathered in one array.
    QByteArray bytes;
    EncodeKeyText(keyText, [&bytes](const unsigned char* data, qsizetype count) {
        bytes.append(reinterpret_cast<const char*>(data), count);
    });
    return bytes;
}
