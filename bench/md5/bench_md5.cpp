// Throughput of CMd5Digest against OpenSSL's MD5 on 64 MB: once as 200-character key texts
// (the way the scans use it), once as one buffer. Prints MB/s and the ratio ours / OpenSSL.

#define OPENSSL_SUPPRESS_DEPRECATED // the one-call MD5 is the fastest baseline OpenSSL offers
#include "engine/md5_digest.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <openssl/md5.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// 64 MiB. The text tests digest TotalBytes / KeyTextLength = 335,544 texts of 200 characters,
// which is 64 bytes short of it. Report still divides by the full 64 MiB.
constexpr qsizetype TotalBytes = 64 * 1024 * 1024;
constexpr qsizetype KeyTextLength = 200;
constexpr int Rounds = 5;

// Best of a few rounds, in seconds.
double BestSeconds(const std::function<void()>& work) {
    // Starts far above any real time, so the first round always sets it. The minimum rather than
    // the mean keeps one slow round from counting.
    double best = 1e30;
    for (int round = 0; round < Rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count());
    }
    return best;
}

// Turns the 16 digest bytes into 32 upper-case hex characters, so the OpenSSL side of the key test
// also pays for producing text.
QString HexUpper(const unsigned char* digest) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest), MD5_DIGEST_LENGTH).toHex().toUpper());
}

// Throughput is MiB over seconds. The ratio theirs / ours equals our throughput over OpenSSL's:
// for example, 0.20 s against 0.14 s gives 0.70.
void Report(const char* what, double ours, double theirs) {
    const double mb = double(TotalBytes) / (1024.0 * 1024.0);
    std::printf("%-36s ours %8.1f MB/s   OpenSSL %8.1f MB/s   ratio %.2f\n", what, mb / ours,
                mb / theirs, theirs / ours);
}

} // namespace

int main() {
    // A fixed seed makes the texts and the buffer the same on every run, so results stay
    // comparable.
    QRandomGenerator random(1321);

    // A pool of printable key texts, cycled until 64 MB have been digested.
    std::vector<QString> texts(4096);
    // Characters 0x20 to 0x7E are printable ASCII, so the later toLatin1 conversions lose nothing.
    for (QString& text : texts) {
        text.resize(KeyTextLength);
        for (QChar& ch : text)
            ch = QChar(char16_t(random.bounded(0x20, 0x7F)));
    }
    // Converted once here, so the two short-buffer tests time only the digesting.
    std::vector<QByteArray> textBytes;
    for (const QString& text : texts)
        textBytes.push_back(text.toLatin1());
    const qsizetype textCount = TotalBytes / KeyTextLength;

    // Each loop adds into this volatile total, which keeps the compiler from dropping digests
    // whose results are otherwise unused.
    volatile std::size_t sink = 0;
    const double oursKeys = BestSeconds([&] {
        for (qsizetype i = 0; i < textCount; ++i)
            sink = sink + CMd5Digest::DigestText(texts[i % texts.size()]).size();
    });
    const double theirsKeys = BestSeconds([&] {
        unsigned char digest[MD5_DIGEST_LENGTH];
        for (qsizetype i = 0; i < textCount; ++i) {
            // Converts on every pass, so OpenSSL's key test also pays for turning text into bytes.
            const QByteArray bytes = texts[i % texts.size()].toLatin1();
            MD5(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), digest);
            sink = sink + HexUpper(digest).size();
        }
    });

    const double oursShort = BestSeconds([&] {
        unsigned char digest[CMd5Digest::DigestSize];
        for (qsizetype i = 0; i < textCount; ++i) {
            const QByteArray& bytes = textBytes[i % textBytes.size()];
            // A fresh context per buffer, so each 200-byte input is a complete digest of its own.
            Md5Context ctx;
            CMd5Digest::Init(&ctx);
            CMd5Digest::Update(&ctx, reinterpret_cast<const unsigned char*>(bytes.constData()),
                               static_cast<unsigned>(bytes.size()));
            CMd5Digest::Final(digest, &ctx);
            sink = sink + digest[0];
        }
    });
    const double theirsShort = BestSeconds([&] {
        unsigned char digest[MD5_DIGEST_LENGTH];
        for (qsizetype i = 0; i < textCount; ++i) {
            const QByteArray& bytes = textBytes[i % textBytes.size()];
            MD5(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), digest);
            sink = sink + digest[0];
        }
    });

    QByteArray buffer(TotalBytes, Qt::Uninitialized);
    for (char& byte : buffer)
        byte = static_cast<char>(random.bounded(256));
    const auto* data = reinterpret_cast<const unsigned char*>(buffer.constData());
    unsigned char oursDigest[CMd5Digest::DigestSize];
    unsigned char theirsDigest[MD5_DIGEST_LENGTH];
    const double oursBuffer = BestSeconds([&] {
        Md5Context ctx;
        CMd5Digest::Init(&ctx);
        // 64 MiB fits in an unsigned 32-bit length.
        CMd5Digest::Update(&ctx, data, static_cast<unsigned>(buffer.size()));
        CMd5Digest::Final(oursDigest, &ctx);
    });
    const double theirsBuffer =
        BestSeconds([&] { MD5(data, static_cast<std::size_t>(buffer.size()), theirsDigest); });
    // Compares the digests of the last timed round. A mismatch ends the bench with exit code 1
    // before any figures are printed.
    if (!std::equal(std::begin(oursDigest), std::end(oursDigest), std::begin(theirsDigest))) {
        std::printf("digests differ on the 64 MB buffer\n");
        return 1;
    }

    // The 0.70 target is only printed; nothing here checks the ratios against it.
    std::printf("MD5 over 64 MB (best of %d rounds; ratio = our throughput / OpenSSL's, "
                "target >= 0.70)\n",
                Rounds);
    Report("200-char key texts, text to key", oursKeys, theirsKeys);
    Report("200-byte buffers, digest only", oursShort, theirsShort);
    Report("one 64 MB buffer", oursBuffer, theirsBuffer);
    return 0;
}
