// Runs the GIF conformance suite: the frames composed by FrameDraw must match
// the suite's expected frames wherever the suite's rules are ours.
#include "GifTestSupport.h"

#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// String-literal concatenation of the corpus directory macro with the suite subdirectory.
const QString kSuite = QStringLiteral(ZW_CORPUS_DIR "/gif/");

// Where the suite expects something else, with our frame number for each of
// its expected frames.
struct Deviation {
    // For each of the suite's expected frames, in order, the frame number of ours drawn for the
    // comparison; empty skips every pixel check.
    std::vector<int> frameForExpected;
    // The FramesCount the loader must report for this test.
    int framesCount;
    const char* reason;
};

const char* const kEveryImageIsAFrame =
    "every image descriptor is a frame of its own; the suite merges images without a delay into one picture";
const char* const kDamagedDataDecodes =
    "damaged data keeps what could be decoded; the suite refuses the file";

// Keyed by suite test name; tests not listed here compare expected frame i with our frame i.
const std::map<std::string, Deviation> kDeviations = {
    {"no-data", {{}, 0, "a file without image descriptors has no frame; the suite shows an empty picture"}},
    {"images-combine", {{4}, 4, kEveryImageIsAFrame}},
    {"images-overlap", {{2}, 2, kEveryImageIsAFrame}},
    {"high-color", {{4}, 4, kEveryImageIsAFrame}},
    {"dispose-restore-previous", {{2, 3, 4, 5}, 5, kEveryImageIsAFrame}},
    {"animation-multi-image", {{1, 3, 5, 7}, 7, kEveryImageIsAFrame}},
    {"animation-multi-image-explicit-zero-delay", {{1, 3, 5, 7}, 7, kEveryImageIsAFrame}},
    {"invalid-code", {{}, 1, kDamagedDataDecodes}},
    {"invalid-colors", {{}, 1, "indices past the colour table draw as black; the suite refuses the file"}},
    {"overflow-codes", {{}, 1, kDamagedDataDecodes}},
    {"overflow-codes-max", {{}, 1, kDamagedDataDecodes}},
    {"plain-text", {{}, 1, "the image after a plain-text extension is a frame; the suite lists no frame"}},
    {"max-size", {{}, 0, "a 65535 x 65535 frame is more than 38 bytes can justify: it gets no pixels"}},
};

using Conf = QMap<QString, QString>; // "section.key" -> value

// A missing file gives an empty map, so every value read later is empty and converts to 0.
Conf readConf(const QString& name)
{
    Conf conf;
    QFile file(kSuite + name + ".conf");
    if (!file.open(QIODevice::ReadOnly))
        return conf;
    QString section;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Header lines lose their brackets; other lines with " = " after a non-empty key are
        // stored under section.key, skipping those starting with '#', and a repeated key keeps the
        // last value.
        if (line.startsWith('['))
            section = line.mid(1, line.size() - 2);
        else if (const qsizetype equals = line.indexOf(" = "); equals > 0 && !line.startsWith('#'))
            conf[section + '.' + line.left(equals)] = line.mid(equals + 3);
    }
    return conf;
}

// Stored delays are in hundredths of a second; 0 plays as 100 ms, 1 or 2 as 33 ms, and 5 as 50 ms.
int playedDelay(int stored) { return stored == 0 ? 100 : stored <= 2 ? 33 : stored * 10; }

// Compares a composed frame with an expected RGBA frame: opaque pixels must
// match, transparent ones must show the background colour.
int mismatches(const std::vector<uint32_t>& composed, const QByteArray& expected, uint32_t background)
{
    // Size mismatches return -1 so the expectation of 0 fails.
    if (qsizetype(composed.size()) * 4 != expected.size())
        return -1;
    int count = 0;
    for (std::size_t i = 0; i < composed.size(); ++i) {
        const auto* rgba = reinterpret_cast<const uint8_t*>(expected.constData()) + i * 4;
        // Expected pixels with alpha 0 must equal the background; otherwise red, green and blue
        // are packed as 0xRRGGBB.
        const uint32_t want = rgba[3] == 0 ? background : uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | rgba[2];
        count += composed[i] != want;
    }
    return count;
}

QStringList suiteTests()
{
    // One test name per line; a missing file gives an empty list, which the test's first assertion
    // rejects.
    QFile file(kSuite + "TESTS");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(GifConformance, FramesDelaysAndLoopsMatchTheSuite)
{
    const QStringList tests = suiteTests();
    ASSERT_FALSE(tests.isEmpty());
    for (const QString& test : tests) {
        SCOPED_TRACE(test.toStdString());
        const Conf conf = readConf(test);
        const QStringList expectedFrames = conf.value("config.frames").split(',', Qt::SkipEmptyParts);
        const auto deviation = kDeviations.find(test.toStdString());
        std::vector<int> frameFor;
        int framesCount = int(expectedFrames.size());
        if (deviation != kDeviations.end()) {
            frameFor = deviation->second.frameForExpected;
            framesCount = deviation->second.framesCount;
        } else {
            // Without a deviation the mapping is 1, 2, …, n.
            for (int i = 1; i <= framesCount; ++i)
                frameFor.push_back(i);
        }

        clsGIF gif;
        // LoadFromFile is expected to return true exactly when more than one frame is expected.
        EXPECT_EQ(gif.LoadFromFile(kSuite + conf.value("config.input")), framesCount > 1);
        ASSERT_EQ(gif.FramesCount(), framesCount);
        EXPECT_EQ(gif.ScreenWidth(), conf.value("config.width").toInt());
        EXPECT_EQ(gif.ScreenHeight(), conf.value("config.height").toInt());
        const QString loops = conf.value("config.loop-count");
        // "infinite" is expected as 0 loops.
        EXPECT_EQ(gif.AnimationLoops(), loops == "infinite" ? 0 : loops.toInt());

        // The global palette entry at the screen background index; it fills the preview buffers
        // and is the colour expected at transparent pixels.
        const qint32 background = gif.GlobalPaletteRGBEntry(quint8(gif.ScreenBackgroundColorIndex()));
        gif.pvInitializePreviewBuffers(background);
        int drawn = 0;
        for (std::size_t expected = 0; expected < frameFor.size(); ++expected) {
            const QString section = expectedFrames[qsizetype(expected)];
            const int frame = frameFor[expected];
            // Frames are drawn in order and never redrawn, so frameFor must increase; frames the
            // mapping skips are still drawn so their disposal reaches later frames.
            while (drawn < frame)
                gif.FrameDraw(qint16(++drawn));
            QFile pixels(kSuite + conf.value(section + ".pixels"));
            ASSERT_TRUE(pixels.open(QIODevice::ReadOnly));
            EXPECT_EQ(mismatches(compositePixels(gif), pixels.readAll(), rgbOf(background)), 0)
                << "expected " << section.toStdString() << " against frame " << frame;
            // Delays are checked only for sections that give one.
            if (conf.contains(section + ".delay")) {
                EXPECT_EQ(gif.FrameDelay(qint16(frame)), playedDelay(conf.value(section + ".delay").toInt()))
                    << "frame " << frame;
            }
        }
    }
}
