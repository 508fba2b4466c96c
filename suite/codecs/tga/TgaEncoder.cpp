/*
 * Encodes an image object as a Targa file. chooseForm picks grey, indexed, 24-bit, straight or
 * premultiplied 32-bit pixels. buildPixelData converts every row and keeps the run-length packets
 * only when they come out smaller. encode then appends the header, the colour map, the pixel data,
 * an extension area for premultiplied output, and the footer. chooseForm must run before
 * buildPixelData, and both before appendHeader, because the header records the form, the colour
 * count and whether the data was compressed.
 */
#include "codecs/tga/TgaEncoder.h"

#include "codecs/tga/TgaFormat.h"
#include "image/object/PremultipliedAlpha.h"

#include <zeltwerk2010/clsImageMMX.h>

#include <QDateTime>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace tga {

namespace {

// This name is written into the extension area's software field, without its terminating zero.
constexpr char SoftwareId[] = "Tarvick clsImageMMX Suite";
constexpr int MinimumCompressedWidth = 3;

void putU16(uchar* at, int value)
{
    qToLittleEndian<quint16>(quint16(value), at);
}

template<int Bpp>
bool samePixel(const uchar* a, const uchar* b)
{
    return std::memcmp(a, b, Bpp) == 0;
}

// Appends one row as packets: two or more equal pixels form a run packet,
// the others raw packets; no packet holds more than 128 pixels.
template<int Bpp>
void appendRunLengthRow(QByteArray& out, const uchar* row, int width)
{
    // The pending raw span is split into packets of at most MaxPacketPixels; each header byte
    // holds the count minus one.
    auto appendRaw = [&](int from, int to) {
        while (from < to) {
            const int count = std::min(to - from, MaxPacketPixels);
            out.append(char(count - 1));
            out.append(reinterpret_cast<const char*>(row + from * Bpp), count * Bpp);
            from += count;
        }
    };
    int rawStart = 0;
    int x = 0;
    while (x < width) {
        const uchar* pixel = row + x * Bpp;
        int run = 1;
        // A pixel followed by equal neighbours starts a run. A A A B C gives a run packet of 3,
        // then B and C leave together as one raw packet at the row's end.
        while (x + run < width && run < MaxPacketPixels && samePixel<Bpp>(pixel, pixel + run * Bpp))
            ++run;
        // A single pixel joins the pending raw span instead of forming a run packet.
        if (run < 2) {
            ++x;
            continue;
        }
        // The raw pixels before the run are flushed first, so the packets keep the pixel order.
        appendRaw(rawStart, x);
        out.append(char(RunPacketBit | (run - 1)));
        out.append(reinterpret_cast<const char*>(pixel), Bpp);
        x += run;
        rawStart = x;
    }
    appendRaw(rawStart, width);
}

void appendRunLengthRow(QByteArray& out, const uchar* row, int width, int pixelBytes)
{
    // chooseForm only sets 1, 3 or 4 bytes per pixel; 4 is taken as the default.
    switch (pixelBytes) {
    case 1:
        appendRunLengthRow<1>(out, row, width);
        break;
    case 3:
        appendRunLengthRow<3>(out, row, width);
        break;
    default:
        appendRunLengthRow<4>(out, row, width);
        break;
    }
}

} // namespace

TgaEncoder::TgaEncoder(const clsImageMMX& image, const EncodeOptions& options)
    : m_image(image), m_options(options)
{
    // Images narrower than three pixels are never run-length encoded, whatever the options say.
    if (m_image.Width() < MinimumCompressedWidth)
        m_options.compress = false;
}

const uchar* TgaEncoder::pixels() const
{
    return reinterpret_cast<const uchar*>(m_image.BitsPointer());
}

QByteArray TgaEncoder::encode()
{
    chooseForm();
    const QByteArray pixelData = buildPixelData();
    QByteArray out;
    // The estimate counts 3 bytes per palette entry and always leaves room for an extension area,
    // even when none is written.
    out.reserve(HeaderSize + qsizetype(m_colours.values().size()) * 3 + pixelData.size() + ExtensionAreaSize
                + FooterSize);
    appendHeader(out);
    appendColourMap(out);
    out.append(pixelData);
    quint32 extensionOffset = 0;
    // Only premultiplied output gets an extension area; every other form writes a zero extension
    // offset in the footer.
    if (m_form == PixelForm::Premultiplied) {
        extensionOffset = quint32(out.size());
        appendExtensionArea(out);
    }
    appendFooter(out, extensionOffset);
    return out;
}

void TgaEncoder::chooseForm()
{
    const bool alpha = m_image.Alpha();
    // Reduction is tried only for images without alpha, and only when addPixels returns true for
    // the whole image.
    if (m_options.reduceBitDepth && !alpha
        && m_colours.addPixels(pixels(), qint64(m_image.Width()) * m_image.Height())) {
        const auto& values = m_colours.values();
        // A colour is grey when its low three bytes are equal, such as 0x00404040; any other
        // colour makes the output indexed.
        const bool grey = std::all_of(values.begin(), values.end(), [](qint32 v) {
            const quint32 u = quint32(v);
            return (u & 0xFF) == ((u >> 8) & 0xFF) && (u & 0xFF) == ((u >> 16) & 0xFF);
        });
        m_form = grey ? PixelForm::Grey : PixelForm::Indexed;
        m_pixelBytes = 1;
        return;
    }
    // A failed or skipped reduction may leave colours behind. Resetting makes encode reserve no
    // palette space.
    m_colours = DistinctColours();
    if (!alpha) {
        m_form = PixelForm::Bgr;
        m_pixelBytes = 3;
    } else {
        m_form = m_options.keepPremultipliedAlpha ? PixelForm::Premultiplied : PixelForm::Straight;
        m_pixelBytes = 4;
    }
}

QByteArray TgaEncoder::buildPixelData()
{
    const int width = m_image.Width();
    const int height = m_image.Height();
    const qsizetype rowBytes = qsizetype(width) * m_pixelBytes;
    // For example, a 100 by 50 image stored as 24-bit has 300-byte rows and 15000 raw bytes.
    const qsizetype rawSize = rowBytes * height;

    QByteArray raw(rawSize, Qt::Uninitialized);
    const uchar* pixels = this->pixels();
    for (int r = 0; r < height; ++r)
        convertRow(pixels + qint64(r) * width * 4, reinterpret_cast<uchar*>(raw.data()) + r * rowBytes);
    if (!m_options.compress)
        return raw;

    QByteArray packed;
    packed.reserve(rawSize);
    const auto* rows = reinterpret_cast<const uchar*>(raw.constData());
    // Packing stops once the packed size reaches the raw size, since it can no longer win; the
    // check runs only between rows.
    for (int r = 0; r < height && packed.size() < rawSize; ++r)
        appendRunLengthRow(packed, rows + r * rowBytes, width, m_pixelBytes);
    // An equal size keeps the raw data, and the header then carries no run-length flag.
    m_compressed = packed.size() < rawSize;
    return m_compressed ? packed : raw;
}

void TgaEncoder::convertRow(const uchar* pixels, uchar* out) const
{
    const int width = m_image.Width();
    switch (m_form) {
    case PixelForm::Grey:
        for (int x = 0; x < width; ++x)
            out[x] = pixels[x * 4];
        break;
    case PixelForm::Indexed: {
        // The last value and its index are cached, so a run of one colour looks up the palette
        // once; index -1 forces the first lookup.
        qint32 previous = 0;
        int index = -1;
        for (int x = 0; x < width; ++x) {
            const qint32 value = qFromLittleEndian<qint32>(pixels + x * 4);
            if (index < 0 || value != previous) {
                index = m_colours.indexOf(value);
                previous = value;
            }
            out[x] = uchar(index);
        }
        break;
    }
    case PixelForm::Bgr:
        for (int x = 0; x < width; ++x, pixels += 4, out += 3) {
            out[0] = pixels[0];
            out[1] = pixels[1];
            out[2] = pixels[2];
        }
        break;
    // Pixels keep their stored premultiplied bytes unchanged; the extension area marks them as
    // such.
    case PixelForm::Premultiplied:
        std::memcpy(out, pixels, size_t(width) * 4);
        break;
    case PixelForm::Straight:
        for (int x = 0; x < width; ++x, pixels += 4, out += 4) {
            const uchar a = pixels[3];
            // Opaque and fully transparent pixels skip un-premultiplying; transparent ones become
            // all zero.
            if (a == 255) {
                std::memcpy(out, pixels, 4);
            } else if (a == 0) {
                std::memset(out, 0, 4);
            } else {
                out[0] = zw::unpremultiplied(pixels[0], a);
                out[1] = zw::unpremultiplied(pixels[1], a);
                out[2] = zw::unpremultiplied(pixels[2], a);
                out[3] = a;
            }
        }
        break;
    }
}

void TgaEncoder::appendHeader(QByteArray& out) const
{
    uchar header[HeaderSize] = {};
    int kind = TrueColour;
    if (m_form == PixelForm::Grey)
        kind = Grey;
    if (m_form == PixelForm::Indexed) {
        kind = ColourMapped;
        // Indexed output sets map type 1, the entry count at offset 5 and 24-bit entries, with the
        // first entry left at 0.
        header[1] = 1;
        putU16(header + 5, int(m_colours.values().size()));
        header[7] = 24;
    }
    header[2] = uchar(kind + (m_compressed ? RunLengthFlag : 0));
    putU16(header + 12, m_image.Width());
    putU16(header + 14, m_image.Height());
    header[16] = uchar(m_pixelBytes * 8);
    // Images with alpha declare 8 attribute bits; all others declare none.
    header[17] = m_image.Alpha() ? 8 : 0;
    out.append(reinterpret_cast<const char*>(header), HeaderSize);
}

void TgaEncoder::appendColourMap(QByteArray& out) const
{
    if (m_form != PixelForm::Indexed)
        return;
    for (const qint32 value : m_colours.values()) {
        uchar entry[4];
        // Each value is written little-endian and only its first three bytes, B, G and R, are
        // kept.
        qToLittleEndian<qint32>(value, entry);
        out.append(reinterpret_cast<const char*>(entry), 3);
    }
}

void TgaEncoder::appendExtensionArea(QByteArray& out) const
{
    uchar area[ExtensionAreaSize] = {};
    putU16(area, ExtensionAreaSize);
    // The time of writing is stored as month, day, year, hour, minute and second, from offset 367.
    const QDateTime now = QDateTime::currentDateTime();
    const int stamp[] = {now.date().month(), now.date().day(), now.date().year(),
                         now.time().hour(), now.time().minute(), now.time().second()};
    for (int i = 0; i < 6; ++i)
        putU16(area + 367 + i * 2, stamp[i]);
    std::memcpy(area + 426, SoftwareId, sizeof(SoftwareId) - 1);
    area[467] = 3;
    area[468] = 0;
    area[469] = 1;
    std::memset(area + 470, 255, 4);
    area[ExtensionAttributesTypeOffset] = AttributesPremultiplied;
    out.append(reinterpret_cast<const char*>(area), ExtensionAreaSize);
}

void TgaEncoder::appendFooter(QByteArray& out, quint32 extensionOffset)
{
    uchar footer[FooterSize] = {};
    // The offset stays 0 when encode wrote no extension area.
    qToLittleEndian<quint32>(extensionOffset, footer);
    std::memcpy(footer + 8, FooterSignature, FooterSignatureLength);
    out.append(reinterpret_cast<const char*>(footer), FooterSize);
}

} // namespace tga
