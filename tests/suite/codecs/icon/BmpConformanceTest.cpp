/*
 * Checks clsBMPparser::LoadStream against ImageMagick, used as the reference decoder, on each file
 * of a bitmap corpus. A table gives each file an expected Outcome and a reason. One test checks
 * that the table lists exactly the files in the bmp folder and its lenient subfolder. The other
 * loads each listed file, reads the raw buffer through clsImageMMXPrivate, and compares it with
 * imageMagickPixels in the way its Outcome names. Refused files must return false and leave no
 * buffer.
 */
#include "IconFixtures.h"

#include "codecs/icon/clsBMPparser.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QDir>

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

// Each value picks one branch of the comparison in EveryFileMatchesImageMagickOrIsRefused.
enum class Outcome {
    SameAsImageMagick,   // ImageMagick's pixels, premultiplied
    OpaqueSameColours,   // through the picture loader: ImageMagick's colours, every pixel opaque
    ShiftWidened,        // as above, 5- and 6-bit channels widened by shifting where ImageMagick scales
    Different,           // decodes, differently from ImageMagick for the reason given
    SameAsRgba32,        // ImageMagick does not read it; the picture of rgba32.bmp, which it does
    Refused,             // answers False and leaves no image
};

// file may carry a lenient/ prefix. why is shown with every failure through SCOPED_TRACE.
struct CorpusCase {
    const char* file; // below the bmp folder
    Outcome outcome;
    const char* why;
};

// Every file of the bitmap corpus, with what is expected of it and why.
const CorpusCase bmpCases[] = {
    {"Core_1_Bit.bmp", Outcome::OpaqueSameColours, "core header, 1 bit"},
    {"Core_4_Bit.bmp", Outcome::OpaqueSameColours, "core header, 4 bits"},
    {"Core_8_Bit.bmp", Outcome::OpaqueSameColours, "core header, 8 bits"},
    {"Info_1_Bit.bmp", Outcome::OpaqueSameColours, "1 bit"},
    {"Info_1_Bit_Top_Down.bmp", Outcome::OpaqueSameColours, "1 bit, top-down"},
    {"Info_4_Bit.bmp", Outcome::OpaqueSameColours, "4 bits"},
    {"Info_4_Bit_Top_Down.bmp", Outcome::OpaqueSameColours, "4 bits, top-down"},
    {"Info_8_Bit.bmp", Outcome::OpaqueSameColours, "8 bits"},
    {"Info_8_Bit_Top_Down.bmp", Outcome::OpaqueSameColours, "8 bits, top-down"},
    {"Info_A8_R8_G8_B8.bmp", Outcome::SameAsImageMagick, "32-bit data read directly"},
    {"Info_A8_R8_G8_B8_Top_Down.bmp", Outcome::SameAsImageMagick, "32-bit data read directly, top-down"},
    {"Info_R8_G8_B8.bmp", Outcome::OpaqueSameColours, "24 bits"},
    {"Info_R8_G8_B8_Top_Down.bmp", Outcome::OpaqueSameColours, "24 bits, top-down"},
    {"Info_X1_R5_G5_B5.bmp", Outcome::ShiftWidened, "16 bits 5-5-5"},
    {"Info_X1_R5_G5_B5_Top_Down.bmp", Outcome::ShiftWidened, "16 bits 5-5-5, top-down"},
    {"V3_A1_R5_G5_B5.bmp", Outcome::Refused, "56-byte header: the picture loader does not read it"},
    {"V3_A1_R5_G5_B5_Top_Down.bmp", Outcome::Refused, "56-byte header: the picture loader does not read it"},
    {"V3_A4_R4_G4_B4.bmp", Outcome::Refused, "56-byte header: the picture loader does not read it"},
    {"V3_A4_R4_G4_B4_Top_Down.bmp", Outcome::Refused, "56-byte header: the picture loader does not read it"},
    {"V3_R5_G6_B5.bmp", Outcome::Refused, "56-byte header: the picture loader does not read it"},
    {"V3_R5_G6_B5_Top_Down.bmp", Outcome::Refused, "56-byte header: the picture loader does not read it"},
    {"V3_X4_R4_G4_B4.bmp", Outcome::Refused, "56-byte header: the picture loader does not read it"},
    {"V3_X4_R4_G4_B4_Top_Down.bmp", Outcome::Refused, "56-byte header: the picture loader does not read it"},
    {"V3_X8_R8_G8_B8.bmp", Outcome::OpaqueSameColours, "32-bit bit fields, no alpha mask: read directly"},
    {"V3_X8_R8_G8_B8_Top_Down.bmp", Outcome::OpaqueSameColours, "32-bit bit fields, no alpha mask, top-down"},
    {"V4_24_Bit.bmp", Outcome::OpaqueSameColours, "V4 header, 24 bits"},
    {"V4_A8_R8_G8_B8.bmp", Outcome::OpaqueSameColours, "bit fields with alpha: a picture keeps no alpha"},
    {"V4_R5_G6_B5.bmp", Outcome::ShiftWidened, "bit fields 5-6-5"},
    {"V5_24_Bit.bmp", Outcome::OpaqueSameColours, "V5 header, 24 bits"},
    {"V5_A1_R5_G5_B5.bmp", Outcome::ShiftWidened, "bit fields 1-5-5-5: a picture keeps no alpha"},
    {"V5_A8_R8_G8_B8_Rgb.bmp", Outcome::Different,
     "32-bit BI_RGB: its alpha bytes are classified here (straight alpha, premultiplied); ImageMagick ignores them"},
    {"imagemagick_invalid_run_length_issue_2321.bmp", Outcome::OpaqueSameColours, "RLE8 with a bad run"},
    {"pal2.bmp", Outcome::Refused, "2 bits per pixel: the picture loader does not read it"},
    {"pal2color.bmp", Outcome::Refused, "2 bits per pixel: the picture loader does not read it"},
    {"pal4rle.bmp", Outcome::OpaqueSameColours, "RLE4"},
    {"pal4rlecut.bmp", Outcome::OpaqueSameColours, "RLE4 cut short: the undrawn rest is index 0"},
    {"pal4rletrns.bmp", Outcome::OpaqueSameColours, "RLE4 with delta skips: skipped pixels are index 0"},
    {"pal8badindex.bmp", Outcome::Different, "indexes past the palette are coloured differently"},
    {"pal8os2-hs.bmp", Outcome::OpaqueSameColours, "OS/2 core header"},
    {"pal8os2-sz.bmp", Outcome::OpaqueSameColours, "OS/2 core header"},
    {"pal8os2sp.bmp", Outcome::OpaqueSameColours, "OS/2 core header, 252 palette entries before the pixels"},
    {"pal8rle.bmp", Outcome::OpaqueSameColours, "RLE8"},
    {"pal8v4.bmp", Outcome::OpaqueSameColours, "V4 header, 8 bits"},
    {"pal8v5.bmp", Outcome::OpaqueSameColours, "V5 header, 8 bits"},
    {"rgb16-231.bmp", Outcome::OpaqueSameColours, "bit fields 2-3-1"},
    {"rgb16-565.bmp", Outcome::ShiftWidened, "bit fields 5-6-5"},
    {"rgb16.bmp", Outcome::ShiftWidened, "16 bits 5-5-5"},
    {"rgb24.bmp", Outcome::OpaqueSameColours, "24 bits"},
    {"rgb24prof.bmp", Outcome::OpaqueSameColours, "24 bits with a colour profile (not applied)"},
    {"rgb24prof2.bmp", Outcome::OpaqueSameColours, "24 bits with a linked profile (not applied)"},
    {"rgb24rle24.bmp", Outcome::Refused, "OS/2 RLE24: the picture loader does not read it"},
    {"rgb32-111110.bmp", Outcome::Different, "bit fields 11-11-10: narrowed differently"},
    {"rgb32.bmp", Outcome::SameAsImageMagick, "32-bit data read directly"},
    {"rgb32bf.bmp", Outcome::OpaqueSameColours, "32-bit bit fields"},
    {"rgba16-1924.bmp", Outcome::Different, "bit fields 1-9-2-4: widened differently; a picture keeps no alpha"},
    {"rgba32-61754.bmp", Outcome::Different, "bit fields 6-17-5-4: narrowed differently; a picture keeps no alpha"},
    {"rgba32.bmp", Outcome::SameAsImageMagick, "bit fields with alpha: read directly, alpha kept"},
    {"rgba32abf.bmp", Outcome::SameAsRgba32, "BI_ALPHABITFIELDS: read directly, alpha kept"},
    {"lenient/V5_A8_R8_G8_B8_Rgb_BadMask.bmp", Outcome::Different,
     "32-bit BI_RGB: its alpha bytes are classified here (straight alpha, premultiplied); ImageMagick ignores them"},
    {"lenient/badpalettesize.bmp", Outcome::Refused, "palette larger than the depth allows"},
    {"lenient/badplanes.bmp", Outcome::Refused, "planes not 1"},
    {"lenient/badrle.bmp", Outcome::Different, "RLE8 running past its rows: handled differently"},
    {"lenient/pal8oversizepal.bmp", Outcome::Refused, "palette larger than the depth allows"},
    {"lenient/rgb16-880.bmp", Outcome::OpaqueSameColours, "bit fields 8-8-0"},
    {"lenient/rle_overflow.bmp", Outcome::OpaqueSameColours, "RLE8 run overflowing the row: cut at the row end"},
    {"lenient/rletopdown.bmp", Outcome::OpaqueSameColours, "top-down RLE8"},
};

// Takes Width × Height × 4 bytes from the buffer as stored, with no row padding and no reordering.
QByteArray pixelsOf(const clsImageMMX& image)
{
    return QByteArray(reinterpret_cast<const char*>(clsImageMMXPrivate::get(image).bits),
                      qint64(image.Width()) * image.Height() * 4);
}

// ImageMagick's straight colours under full opacity.
QByteArray opaqueColours(const QString& path)
{
    // The width and height outputs are not used. The false argument asks for straight colours,
    // whose alpha bytes are then overwritten.
    int width = 0, height = 0;
    QByteArray out = imageMagickPixels(path, -1, width, height, false);
    // The alpha is the fourth byte of each pixel (bytes 3, 7, 11…) and is forced to 255.
    for (qint64 i = 3; i < out.size(); i += 4)
        out[i] = char(255);
    return out;
}

} // namespace

// Both lists are sorted, so the table's order does not matter. A corpus file without an entry, or
// an entry without a file, fails the test. Only the lenient subfolder is searched.
TEST(BmpConformance, TableCoversTheWholeCorpus)
{
    QStringList listed;
    for (const CorpusCase& c : bmpCases)
        listed << QLatin1String(c.file);
    listed.sort();
    QStringList present;
    const QDir root(QStringLiteral(ZW_CORPUS_DIR "/bmp"));
    for (const QString& name : root.entryList(QDir::Files))
        present << name;
    for (const QString& name : QDir(root.filePath(QStringLiteral("lenient"))).entryList(QDir::Files))
        present << QStringLiteral("lenient/") + name;
    present.sort();
    EXPECT_EQ(present, listed);
}

TEST(BmpConformance, EveryFileMatchesImageMagickOrIsRefused)
{
    // A missing ImageMagick fails the test rather than skipping it.
    if (!imageMagickAvailable())
        FAIL() << "ImageMagick is needed as the reference decoder (scripts/install-deps.sh installs it)";
    for (const CorpusCase& c : bmpCases) {
        SCOPED_TRACE(testing::Message() << c.file << ": " << c.why);
        const QString path = QStringLiteral(ZW_CORPUS_DIR "/bmp/") + QLatin1String(c.file);
        clsBMPparser parser;
        clsImageMMX image;
        const bool result = parser.LoadStream(readFile(path), image, 0, 0);
        // Refused means both a false result and no buffer.
        if (c.outcome == Outcome::Refused) {
            EXPECT_FALSE(result);
            EXPECT_EQ(clsImageMMXPrivate::get(image).bits, nullptr);
            continue;
        }
        ASSERT_TRUE(result);
        ASSERT_NE(clsImageMMXPrivate::get(image).bits, nullptr);
        // ImageMagick cannot serve as the reference here, so this parser's own decoding of
        // rgba32.bmp is used, and the alpha flag must be set.
        if (c.outcome == Outcome::SameAsRgba32) {
            clsImageMMX reference;
            ASSERT_TRUE(parser.LoadStream(readFile(QStringLiteral(ZW_CORPUS_DIR "/bmp/rgba32.bmp")), reference, 0, 0));
            EXPECT_TRUE(image.Alpha());
            EXPECT_EQ(pixelsOf(image), pixelsOf(reference));
            continue;
        }

        int width = 0, height = 0;
        const QByteArray expected = imageMagickPixels(path, -1, width, height);
        // Every case reaching here claims ImageMagick reads the file, so an empty result is a
        // failure, not a reason to skip.
        ASSERT_FALSE(expected.isEmpty()) << "ImageMagick cannot read it";
        // Sizes are checked first, so a size mismatch is reported as such rather than as a
        // byte-array difference.
        ASSERT_EQ(image.Width(), width);
        ASSERT_EQ(image.Height(), height);
        const QByteArray actual = pixelsOf(image);
        switch (c.outcome) {
        case Outcome::SameAsImageMagick:
            EXPECT_EQ(actual, expected);
            break;
        // The picture carries no alpha flag, every alpha byte is 255, and the colours match
        // ImageMagick's straight ones.
        case Outcome::OpaqueSameColours:
            EXPECT_FALSE(image.Alpha());
            EXPECT_EQ(actual, opaqueColours(path));
            break;
        case Outcome::ShiftWidened: {
            EXPECT_FALSE(image.Alpha());
            const QByteArray straight = opaqueColours(path);
            // Alpha bytes are 255 on both sides. For a 5-bit channel, c << 3 falls 7c/31 below, so
            // 31 gives 248 against 255. For a 6-bit channel the gap is at most 3.
            for (qint64 i = 0; i < actual.size(); ++i) {
                const int ours = uchar(actual[i]);
                const int theirs = uchar(straight[i]);
                // c << 3 against c * 255 / 31 (or / 63): at most 7 below, never above
                ASSERT_TRUE(ours <= theirs && theirs - ours <= 7) << "byte " << i << ": " << ours << " vs " << theirs;
            }
            break;
        }
        case Outcome::Different:
            // Only a difference is required; the bytes themselves are not checked.
            EXPECT_NE(actual, expected);
            break;
        // Both were handled earlier with continue and are listed only to complete the switch.
        case Outcome::Refused:
        case Outcome::SameAsRgba32:
            break;
        }
    }
}
