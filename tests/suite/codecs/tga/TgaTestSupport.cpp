/*
 * Support code for the Targa tests. It builds Targa files field by field, appends a version 2
 * extension area with its footer, and splits run-length packets at row ends. It also decodes
 * through the Targa parser, reads pixels from an image's bottom-up buffer, and gets an independent
 * reading of a file from ImageMagick's convert command.
 */
#include "TgaTestSupport.h"

#include "codecs/tga/clsTGAparser.h"
#include "image/pixels/Mod_Y.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <QProcess>
#include <QtEndian>

namespace tgatest {

namespace {

void appendU16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

std::optional<QByteArray> runConvert(const QStringList& arguments)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), arguments);
    // Nullopt covers a failed start, a run longer than 60 seconds, a crash or a non-zero exit.
    // Otherwise the whole standard output is returned.
    if (!convert.waitForFinished(60000) || convert.exitStatus() != QProcess::NormalExit || convert.exitCode() != 0)
        return std::nullopt;
    return convert.readAllStandardOutput();
}

} // namespace

QByteArray TgaFile::bytes() const
{
    QByteArray out;
    out.append(char(id.size()));
    out.append(char(colourMapType));
    out.append(char(imageType));
    appendU16(out, firstEntry);
    appendU16(out, mapLength);
    out.append(char(mapEntryBits));
    // The X and Y origin fields are always zero.
    appendU16(out, 0);
    appendU16(out, 0);
    appendU16(out, width);
    appendU16(out, height);
    out.append(char(depth));
    out.append(char(descriptor));
    // After the 18 header bytes, the sections follow in file order: ID, colour map, pixels, tail.
    return out + id + colourMap + pixels + tail;
}

QByteArray extensionAreaAndFooter(qint64 extensionOffset, int attributesType)
{
    QByteArray area(495, '\0');
    // 495 is both the area's size and the value its first field holds, stored low byte first
    // (0xEF, 0x01).
    area[0] = char(495 & 0xFF);
    area[1] = char(495 >> 8);
    area[494] = char(attributesType);
    QByteArray footer(8, '\0');
    // The next four footer bytes, the developer directory offset, stay zero.
    qToLittleEndian<quint32>(quint32(extensionOffset), footer.data());
    return area + footer + QByteArray("TRUEVISION-XFILE.") + QByteArray(1, '\0');
}

QByteArray packetsSplitAtRowEnds(const QByteArray& file)
{
    const auto* d = reinterpret_cast<const uchar*>(file.constData());
    const int width = qFromLittleEndian<qint16>(d + 12);
    const int height = qFromLittleEndian<qint16>(d + 14);
    const int pixelBytes = (d[16] + 7) / 8;
    // Map bytes = length x entry bytes, so five 24-bit entries take 15. These bytes are skipped
    // together with the ID to reach the first packet.
    const int mapBytes = d[1] == 1 ? qFromLittleEndian<qint16>(d + 5) * ((d[7] + 7) / 8) : 0;
    qsizetype pos = 18 + d[0] + mapBytes;
    QByteArray out = file.left(pos);
    auto appendPacket = [&](bool run, int count, qsizetype valueAt) {
        out.append(char((run ? 0x80 : 0) | (count - 1)));
        out.append(file.mid(valueAt, qsizetype(run ? 1 : count) * pixelBytes));
    };
    int x = 0;
    for (int row = 0; row < height;) {
        const int header = d[pos++];
        const bool run = header & 0x80;
        int count = (header & 0x7F) + 1;
        qsizetype valueAt = pos;
        // A run packet stores one pixel value; a raw packet stores count values.
        pos += qsizetype(run ? 1 : count) * pixelBytes;
        while (count > 0) {
            // With width 6 and x = 4, a run of 5 becomes a run of 2 (0x81) ending the row, then a
            // run of 3 (0x82) on the next row.
            const int here = std::min(count, width - x);
            appendPacket(run, here, valueAt);
            if (!run)
                valueAt += qsizetype(here) * pixelBytes;
            count -= here;
            x += here;
            if (x == width) {
                x = 0;
                ++row;
            }
        }
    }
    // The walk stops once height rows are filled, so pos sits just past the pixel data and the
    // rest is copied as it was.
    return out + file.mid(pos);
}

bool decode(const QByteArray& bytes, clsImageMMX& image)
{
    return clsTGAparser().LoadStream(bytes, image, 0, bytes.size());
}

Bgra pixelAt(const clsImageMMX& image, int x, int y)
{
    const uchar* p = clsImageMMXPrivate::get(image).bits + (qint64(image.Height() - 1 - y) * image.Width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

QByteArray pixelBytes(const clsImageMMX& image)
{
    return QByteArray(reinterpret_cast<const char*>(clsImageMMXPrivate::get(image).bits),
                      qsizetype(image.Width()) * image.Height() * 4);
}

std::optional<Reference> magickReference(const QString& path, bool invertAlpha)
{
    const auto size = runConvert({path, QStringLiteral("-format"), QStringLiteral("%w %h"), QStringLiteral("info:")});
    // Raw 8-bit RGBA, top-down, after convert applies any orientation the file records.
    const auto rgba = runConvert({path, QStringLiteral("-auto-orient"), QStringLiteral("-depth"), QStringLiteral("8"), QStringLiteral("rgba:-")});
    if (!size || !rgba)
        return std::nullopt;
    const QList<QByteArray> dimensions = size->trimmed().split(' ');
    Reference ref;
    ref.width = dimensions.value(0).toInt();
    ref.height = dimensions.value(1).toInt();
    // A pixel dump whose size disagrees with the reported size rejects the whole reading.
    if (rgba->size() != qsizetype(ref.width) * ref.height * 4)
        return std::nullopt;
    ref.pixels.resize(rgba->size());
    const qsizetype stride = qsizetype(ref.width) * 4;
    for (int y = 0; y < ref.height; ++y) {
        const char* from = rgba->constData() + y * stride;
        // Reversing the row order and swapping R with B turns convert's top-down R, G, B, A into
        // the bottom-up B, G, R, A layout.
        char* to = ref.pixels.data() + (ref.height - 1 - y) * stride;
        for (int x = 0; x < ref.width; ++x) {
            to[x * 4 + 0] = from[x * 4 + 2];
            to[x * 4 + 1] = from[x * 4 + 1];
            to[x * 4 + 2] = from[x * 4 + 0];
            to[x * 4 + 3] = char(invertAlpha ? 255 - uchar(from[x * 4 + 3]) : uchar(from[x * 4 + 3]));
        }
    }
    int type = zw::imgNone;
    // The classification result becomes the alpha flag; the type it reports is dropped.
    ref.alpha = Mod_Y::ClassifyAlpha(reinterpret_cast<uchar*>(ref.pixels.data()), qint64(ref.width) * ref.height,
                                     true, type);
    return ref;
}

} // namespace tgatest
