#include "PngTestSupport.h"

#include "codecs/inflate/Inflater.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>

#include <zlib.h>

using namespace pngtest;

namespace {

struct Inflated {
    bool ok;
    QByteArray bytes;
};

Inflated inflate(const QByteArray& compressed, qsizetype expected)
{
    QByteArray out(expected, '\0');
    Inflater inflater;
    const bool ok = inflater.inflate(reinterpret_cast<const uchar*>(compressed.constData()), size_t(compressed.size()),
                                     reinterpret_cast<uchar*>(out.data()), size_t(out.size()));
    return {ok, out};
}

QByteArray compressedAt(const QByteArray& data, int level)
{
    QByteArray compressed(data.size() * 2 + 64, '\0');
    uLongf length = uLongf(compressed.size());
    const int result = compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
                                 reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()), level);
    EXPECT_EQ(result, Z_OK);
    compressed.resize(qsizetype(length));
    return compressed;
}

QByteArray sampleData()
{
    std::mt19937 random(42);
    QByteArray data;
    for (int i = 0; i < 120000; ++i) {
        // Runs, repeats at all distances and noise, so every block kind appears.
        const int kind = int(random() % 4);
        if (kind == 0)
            data.append(char(random()));
        else if (kind == 1 && data.size() > 40000)
            data.append(data.mid(data.size() - 1 - qsizetype(random() % 40000), 3 + qsizetype(random() % 60)));
        else
            data.append(char('a' + i % 7));
    }
    return data;
}

TEST(Inflater, MatchesZlibAtEveryLevel)
{
    const QByteArray data = sampleData();
    for (int level = 0; level <= 9; ++level) {
        SCOPED_TRACE(level);
        const Inflated result = inflate(compressedAt(data, level), data.size());
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.bytes, data);
    }
}

// Skewed byte frequencies give codes up to 15 bits long, past the first
// table level; runs of every period up to 20 give matches at every short
// distance, overlapping their own output.
TEST(Inflater, LongCodesAndOverlappingShortMatches)
{
    std::mt19937 random(7);
    QByteArray data;
    while (data.size() < 300000) {
        if (random() % 2) {
            const int rarity = std::countr_zero(quint32(random()) | 0x8000u);
            data.append(char(rarity * 16 + int(random() % 2)));
            continue;
        }
        const qsizetype period = 1 + qsizetype(random() % 20);
        const qsizetype length = qsizetype(random() % 300);
        if (data.size() < period)
            continue;
        for (qsizetype i = 0; i < length; ++i)
            data.append(data[data.size() - period]);
    }
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        const Inflated result = inflate(compressedAt(data, level), data.size());
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.bytes, data);
    }
}

TEST(Inflater, EndsQuietlyAtTheExpectedSizeOrTheEndOfInput)
{
    const QByteArray data = sampleData().left(50000);
    const QByteArray compressed = zlibCompress(data);
    // Output stops before the literal or match that would pass the expected
    // size; input cut short ends decoding too. Either way the bytes produced
    // are right and the rest stays zero.
    const Inflated shorter = inflate(compressed, 1000);
    const Inflated truncated = inflate(compressed.left(compressed.size() / 2), data.size());
    for (const Inflated& result : {shorter, truncated}) {
        EXPECT_TRUE(result.ok);
        qsizetype produced = 0;
        while (produced < result.bytes.size() && result.bytes[produced] == data[produced])
            ++produced;
        EXPECT_GT(produced, result.bytes.size() / 4);
        EXPECT_EQ(result.bytes.mid(produced), QByteArray(result.bytes.size() - produced, '\0'));
    }
}

TEST(Inflater, RejectsMalformedStreams)
{
    struct Case {
        const char* name;
        QByteArray stream;
    };
    const Case cases[] = {
        {"stored length without its complement", QByteArray("\x78\x01\x01\x03\x00\xfd\xff" "abc", 10)},
        {"stored block longer than the input", QByteArray("\x78\x01\x01\x05\x00\xfa\xff" "abc", 10)},
        {"reserved block type", QByteArray("\x78\x01\x07\x00", 4)},
        // Fixed block: literal 'a', then a match at distance 2 with one byte of history.
        {"distance before the start", QByteArray("\x78\x01\x4b\x04\x42\x00", 6)},
        // Dynamic block whose code-length code is over-subscribed (19 codes of 1 bit).
        {"over-subscribed code", QByteArray("\x78\x01\x05\xe0\x24\x49\x92\x24\x49\x92\x24\x49\x02", 13)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(inflate(c.stream, 16).ok);
    }
    const Inflated stored = inflate(QByteArray("\x78\x01\x01\x03\x00\xfc\xff" "abc", 10), 3);
    EXPECT_TRUE(stored.ok);
    EXPECT_EQ(stored.bytes, QByteArray("abc"));
}

} // namespace
