// The digest itself (RFC 1321 vectors, input in pieces) and the byte encoding of key texts.

#include "engine/md5_digest.h"
#include "tests/common/qstring_printer.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// The reference digest from Qt, in uppercase hex to match DigestText's form.
QString Md5Hex(const QByteArray& bytes) {
    return QString::fromLatin1(
        QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Follows the Init, Update…, Final order, feeding the bytes in the given piece sizes and any rest
// in one last Update. With no pieces, this is a single Update of the whole input.
QString DigestBytesInPieces(const QByteArray& bytes, const std::vector<unsigned>& pieces) {
    Md5Context ctx;
    CMd5Digest::Init(&ctx);
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    unsigned offset = 0;
    for (const unsigned piece : pieces) {
        CMd5Digest::Update(&ctx, data + offset, piece);
        offset += piece;
    }
    // When the pieces already cover the input, as they always do in the random split below, this
    // is a zero-length Update, which must leave the state unchanged.
    CMd5Digest::Update(&ctx, data + offset, static_cast<unsigned>(bytes.size()) - offset);
    unsigned char digest[CMd5Digest::DigestSize];
    CMd5Digest::Final(digest, &ctx);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex().toUpper());
}

// Reads key-text bytes back into UTF-16 units; fails the test on a malformed byte string.
QString DecodeKeyTextBytes(const QByteArray& bytes) {
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte != 0) {
            text.append(QChar(char16_t(byte)));
            ++i;
            continue;
        }
        EXPECT_LE(i + 3, bytes.size()) << "a wide unit is cut short";
        if (i + 3 > bytes.size())
            break;
        const auto low = static_cast<unsigned char>(bytes[i + 1]);
        const auto high = static_cast<unsigned char>(bytes[i + 2]);
        const char16_t unit = char16_t(low | high << 8);
        // The wide form may only carry 0 or a unit above 0xFF. Otherwise one text could be written
        // in two ways, and this check fails on such bytes.
        EXPECT_TRUE(unit == 0 || unit > 0xFF) << "a one-byte unit written wide";
        text.append(QChar(unit));
        i += 3;
    }
    return text;
}

} // namespace

// For Latin-1 text, DigestText must equal the plain MD5 of the text's bytes, written as uppercase
// hex.
TEST(Md5Digest, Rfc1321TestSuite) {
    const struct {
        const char* text;
        const char* digest;
    } suite[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (const auto& row : suite) {
        EXPECT_EQ(CMd5Digest::DigestText(QString::fromLatin1(row.text)),
                  QString::fromLatin1(row.digest))
            << row.text;
    }
}

TEST(Md5Digest, InputInAnyPiecesGivesTheOneShotDigest) {
    // Lengths around the block and padding boundaries, split at random points.
    QRandomGenerator random(1321);
    // The lengths sit around MD5's 64-byte block and the 56-byte mark past which the padding needs
    // an extra block, plus lengths of many blocks. 70000 also goes past 65535.
    for (int length : {0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000, 70000}) {
        QByteArray bytes(length, Qt::Uninitialized);
        for (char& byte : bytes)
            byte = static_cast<char>(random.bounded(256));
        std::vector<unsigned> pieces;
        for (int left = length; left > 0;) {
            // Each piece is from 0 to min(left, 150) bytes long, so zero-length pieces occur and
            // the pieces always add up to exactly `length`.
            const int piece = random.bounded(std::min(left, 150) + 1);
            pieces.push_back(static_cast<unsigned>(piece));
            left -= piece;
        }
        EXPECT_EQ(DigestBytesInPieces(bytes, pieces), Md5Hex(bytes)) << "length " << length;
        EXPECT_EQ(DigestBytesInPieces(bytes, {}), Md5Hex(bytes)) << "length " << length;
    }
}

TEST(Md5Digest, OneByteRangeIsDigestedAsLatin1) {
    // This covers every one-byte unit except 0, which is written in the three-byte form.
    QString latin1;
    for (char16_t unit = 1; unit <= 0xFF; ++unit)
        latin1.append(QChar(unit));
    EXPECT_EQ(CMd5Digest::KeyTextBytes(latin1), latin1.toLatin1());
    EXPECT_EQ(CMd5Digest::DigestText(latin1), Md5Hex(latin1.toLatin1()));
    // ü, ß and ë are all below 0x100, so the whole text is written as one byte per unit.
    EXPECT_EQ(CMd5Digest::DigestText(QStringLiteral("Grüße, Zoë")),
              Md5Hex(QStringLiteral("Grüße, Zoë").toLatin1()));
}

TEST(Md5Digest, WideUnitsAreAZeroByteAndTheUnitLowByteFirst) {
    EXPECT_EQ(CMd5Digest::KeyTextBytes(QString(QChar(u'\u0000'))), QByteArray("\0\0\0", 3));
    EXPECT_EQ(CMd5Digest::KeyTextBytes(QStringLiteral("a\u0416b")), QByteArray("a\0\x16\x04"
                                                                               "b",
                                                                               5));
}

TEST(Md5Digest, DifferentKeyTextsNeverDigestTheSameBytes) {
    // Texts whose bytes would meet under a careless encoding: dropped high bytes, plain
    // UTF-16 halves, zero units next to wide ones, surrogate pairs and lone halves.
    const QList<QString> texts = {
        QString(),
        QString(QChar(u'\u0000')),
        QString(2, QChar(u'\u0000')),
        QStringLiteral("A"),
        QStringLiteral("\u0141"),
        QStringLiteral("\u4100"),
        QStringLiteral("A") + QChar(u'\u0000'),
        QString(QChar(u'\u0000')) + QStringLiteral("A"),
        QStringLiteral("\u0100"),
        QStringLiteral("\u0001") + QChar(u'\u0000'),
        QString(QChar(u'\u0000')) + QStringLiteral("\u0001"),
        QStringLiteral("\u00FF"),
        QStringLiteral("\uFFFF"),
        QStringLiteral("\u00FF\u00FF"),
        QStringLiteral("\U0001F600"),
        QString(QChar(u'\xD83D')),
        QStringLiteral("\u0416\u0001"),
        QStringLiteral("\u0116\u0004"),
        QStringLiteral("Привет, мир"),
        QStringLiteral("日本語のテキスト"),
    };
    // Each text must decode back to itself and give both bytes and a digest not seen for any
    // earlier text.
    std::set<QByteArray> seenBytes;
    std::set<QString> seenKeys;
    for (const QString& text : texts) {
        const QByteArray bytes = CMd5Digest::KeyTextBytes(text);
        EXPECT_EQ(DecodeKeyTextBytes(bytes), text);
        EXPECT_TRUE(seenBytes.insert(bytes).second) << text.toStdString();
        EXPECT_TRUE(seenKeys.insert(CMd5Digest::DigestText(text)).second) << text.toStdString();
    }

    // Random texts mixing all three kinds of units decode back to themselves.
    QRandomGenerator random(7);
    for (int round = 0; round < 200; ++round) {
        QString text;
        for (int i = random.bounded(40); i > 0; --i) {
            // Kind 0 gives a zero unit, kind 1 a one-byte unit, and kind 2 a wide unit, so all
            // three encodings meet side by side.
            const int kind = random.bounded(3);
            text.append(QChar(char16_t(kind == 0   ? 0
                                       : kind == 1 ? random.bounded(1, 0x100)
                                                   : random.bounded(0x100, 0x10000))));
        }
        EXPECT_EQ(DecodeKeyTextBytes(CMd5Digest::KeyTextBytes(text)), text);
    }
}

TEST(Md5Digest, LongNonLatinTextIsDigestedAsItsEncodedBytes) {
    // Longer than the encoder's working chunk, so the pieces must join up exactly.
    QString text;
    for (int i = 0; i < 3000; ++i)
        text.append(QChar(char16_t(i % 3 == 0 ? 0x3042 + i % 50 : 'a' + i % 26)));
    const QString key = CMd5Digest::DigestText(text);
    // Along with the exact match, the checks below require 32 uppercase hex characters and a
    // different digest once the last unit is dropped.
    EXPECT_EQ(key, Md5Hex(CMd5Digest::KeyTextBytes(text)));
    EXPECT_EQ(key.size(), 32);
    EXPECT_EQ(key, key.toUpper());
    EXPECT_NE(key, CMd5Digest::DigestText(text.left(text.size() - 1)));
}
