/*
 * Checks every file of the icon corpus against ImageMagick as the reference decoder. A table names
 * each corpus file with the outcome expected and why. One test makes sure the table and the corpus
 * folder list the same files. The other reads each file's directory, decodes every entry with a
 * fresh parser by asking for that entry's own size and depth, and compares the bytes with
 * ImageMagick's pixels, which the fixtures convert to bottom-up, premultiplied B, G, R, A.
 */
#include "IconFixtures.h"

#include "codecs/icon/clsICOparser.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QDir>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

enum class Outcome {
    SameAsImageMagick, // every entry decodes to ImageMagick's pixels, premultiplied
    NeedsPngDecoder,   // PNG entry: checked against ImageMagick once the PNG decoder answers
    Different,         // decodes, but the rules here differ from ImageMagick's (reason given)
};

struct CorpusCase {
    const char* file;
    Outcome outcome;
    const char* why;
};

// Every file of the icon corpus, with what is expected of it and why.
const CorpusCase icoCases[] = {
    {"bmp-24bpp-mask.ico", Outcome::SameAsImageMagick, "24-bit colours, AND mask"},
    {"bmp-32bpp-alpha.ico", Outcome::SameAsImageMagick, "32-bit straight alpha"},
    {"bmp-32bpp-conflicting-and-mask.ico", Outcome::SameAsImageMagick, "32-bit alpha wins over the mask"},
    {"bmp_v5_with_icc.ico", Outcome::Different,
     "the mask is read from the last mask-size bytes of the entry, which here hold the colour profile"},
    {"lenient-bpp.ico", Outcome::NeedsPngDecoder, "PNG entry with a bogus bit count of 500"},
    {"multiple_entries_with_different_bit_depth.ico", Outcome::SameAsImageMagick, "4, 8 and 32-bit entries"},
    {"png-32bpp-alpha.ico", Outcome::NeedsPngDecoder, "PNG entry, RGBA"},
    {"png_l8.ico", Outcome::NeedsPngDecoder, "PNG entry, grey"},
    {"png_rgb8.ico", Outcome::NeedsPngDecoder, "PNG entry, RGB"},
    {"smile.ico", Outcome::SameAsImageMagick, "4-bit entries whose directory bit count is 0"},
    {"truncated_mask_32bpp.ico", Outcome::SameAsImageMagick, "32-bit: the missing mask is not needed"},
    {"two-entry-order-test.ico", Outcome::SameAsImageMagick, "equal entries: the first is taken"},
};

QString corpusFile(const char* folder, const char* name)
{
    // ZW_CORPUS_DIR is joined to the literal at compile time, giving a path such as
    // <corpus>/ico/smile.ico.
    return QStringLiteral(ZW_CORPUS_DIR "/%1/%2").arg(QLatin1String(folder), QLatin1String(name));
}

QByteArray pixelsOf(const clsImageMMX& image)
{
    // Assumes the bits hold Width x Height pixels of 4 bytes each.
    return QByteArray(reinterpret_cast<const char*>(clsImageMMXPrivate::get(image).bits),
                      qint64(image.Width()) * image.Height() * 4);
}

int firstDifference(const QByteArray& a, const QByteArray& b)
{
    // Returns the index of the first differing byte, or the shorter length when one array is a
    // prefix of the other: "abc" against "abd" gives 2, and "ab" against "abc" also gives 2.
    for (int i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i])
            return i;
    return int(std::min(a.size(), b.size()));
}

} // namespace

TEST(IconConformance, TableCoversTheWholeCorpus)
{
    QStringList listed;
    for (const CorpusCase& c : icoCases)
        listed << QLatin1String(c.file);
    listed.sort();
    // Both lists are sorted by name, so adding or removing a corpus file without updating the
    // table fails here.
    EXPECT_EQ(QDir(QStringLiteral(ZW_CORPUS_DIR "/ico")).entryList(QDir::Files, QDir::Name), listed);
}

TEST(IconConformance, EveryEntryMatchesImageMagick)
{
    // A missing reference decoder fails the test rather than skipping it, so conformance is never
    // silently unchecked.
    if (!imageMagickAvailable())
        FAIL() << "ImageMagick is needed as the reference decoder (scripts/install-deps.sh installs it)";
    for (const CorpusCase& c : icoCases) {
        SCOPED_TRACE(c.file);
        const QString path = corpusFile("ico", c.file);
        const QByteArray file = readFile(path);
        clsICOparser directory;
        // The first pass reads only the directory, with no image, to learn each entry's size and
        // depth.
        ASSERT_TRUE(directory.LoadStream(file, 0, 0, nullptr, 0, 0, 32, 0));

        for (int entry = 1; entry <= directory.IconCount(); ++entry) {
            SCOPED_TRACE(entry);
            clsICOparser parser;
            clsImageMMX image;
            // Asking for the entry's own size and depth picks it (the first of equal entries).
            const bool recognised = parser.LoadStream(file, directory.Width(entry), directory.Height(entry), &image, 0, 0,
                                                      directory.bitDepth(entry), 0);
            // A PNG entry that yields no pixels is skipped; once the decoder produces them, the
            // entry is compared like the rest.
            if (c.outcome == Outcome::NeedsPngDecoder && !clsImageMMXPrivate::get(image).bits)
                continue;
            ASSERT_TRUE(recognised);
            ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
            EXPECT_EQ(image.Width(), directory.Width(entry));
            EXPECT_EQ(image.Height(), directory.Height(entry));

            // Finds the first entry with the same width, height and depth, since that is the one
            // the parser decodes. The loop always ends, at the latest at the entry itself. In
            // two-entry-order-test, entry 2 maps back to entry 1.
            int chosen = 1;
            while (directory.Width(chosen) != directory.Width(entry) || directory.Height(chosen) != directory.Height(entry)
                   || directory.bitDepth(chosen) != directory.bitDepth(entry))
                ++chosen;
            int width = 0, height = 0;
            // ImageMagick numbers frames from 0; -1 reads a single-entry file without a frame
            // suffix.
            const QByteArray expected = imageMagickPixels(path, directory.IconCount() > 1 ? chosen - 1 : -1, width, height);
            ASSERT_FALSE(expected.isEmpty()) << "ImageMagick cannot read it";
            ASSERT_EQ(width, image.Width());
            ASSERT_EQ(height, image.Height());
            const QByteArray actual = pixelsOf(image);
            // A Different case must keep differing, so that a change in behaviour is noticed.
            if (c.outcome == Outcome::Different)
                EXPECT_NE(actual, expected) << c.why;
            else
                EXPECT_EQ(actual, expected) << c.why << ": first difference at byte " << firstDifference(actual, expected);
        }
    }
}
