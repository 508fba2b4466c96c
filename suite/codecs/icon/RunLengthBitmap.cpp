#include "codecs/icon/RunLengthBitmap.h"

#include "codecs/common/DecodeTarget.h"
#include "codecs/icon/BmpFormat.h"

#include <zeltwerk2010/ImageTypes.h>

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

using namespace BmpFormat;

constexpr quint32 OpaqueAlpha = 0xFF000000u;

quint32 readU32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Pixel words of the palette entries, B, G, R, 255 in memory; indexes past
// the stored entries are all zero.
using PixelPalette = std::array<quint32, 256>;

// The picture's pixels, written as the runs reach them. The cursor only moves
// forward (runs, line ends and deltas all do), so the pixels it passes over
// unwritten get colour index 0 on the way and every pixel is written once.
class PixelCanvas {
public:
    PixelCanvas(uchar* pixels, qint64 width, qint64 rows, bool topDown, quint32 unreached)
        : m_pixels(pixels), m_width(width), m_rows(rows), m_topDown(topDown), m_unreached(unreached)
    {
    }

    // Puts `count` pixels whose words `wordAt(i)` gives; those past the row's end are dropped.
    template <typename WordAt>
    void put(qint64 count, WordAt wordAt)
    {
        if (m_y < m_rows && m_x < m_width) {
            fillTo(m_x, m_y);
            const qint64 written = std::min(count, m_width - m_x);
            uchar* target = rowStart(m_y) + m_x * 4;
            for (qint64 i = 0; i < written; ++i, target += 4)
                storeWord(target, wordAt(i));
            m_filledX = m_x + written;
        }
        m_x += count;
    }
    void endLine()
    {
        m_x = 0;
        ++m_y;
    }
    void move(qint64 dx, qint64 dy)
    {
        m_x += dx;
        m_y += dy;
    }
    bool full() const { return m_y >= m_rows; }
    // The pixels no run reached.
    void finish() { fillTo(0, m_rows); }

private:
    static void storeWord(uchar* target, quint32 word) { std::memcpy(target, &word, sizeof word); }

    uchar* rowStart(qint64 y) const { return m_pixels + (m_topDown ? m_rows - 1 - y : y) * m_width * 4; }

    void fillRow(qint64 y, qint64 from, qint64 to) const
    {
        uchar* target = rowStart(y) + from * 4;
        for (qint64 x = from; x < to; ++x, target += 4)
            storeWord(target, m_unreached);
    }

    // Fills every unwritten pixel before (x, y) in reading order.
    void fillTo(qint64 x, qint64 y)
    {
        y = std::min(y, m_rows);
        for (; m_filledY < y; ++m_filledY, m_filledX = 0)
            fillRow(m_filledY, m_filledX, m_width);
        if (m_filledY < m_rows && x > m_filledX) {
            fillRow(m_filledY, m_filledX, std::min(x, m_width));
            m_filledX = std::min(x, m_width);
        }
    }

    uchar* m_pixels;
    qint64 m_width;
    qint64 m_rows;
    bool m_topDown;
    quint32 m_unreached;
    qint64 m_x = 0;
    qint64 m_y = 0;
    qint64 m_filledX = 0; // pixels before (m_filledX, m_filledY) are written
    qint64 m_filledY = 0;
};

// Index i of 4-bit data starting at `source` (two per byte, high nibble first).
uchar nibble(const uchar* source, qint64 i)
{
    return uchar((i & 1) ? source[i / 2] & 0x0F : source[i / 2] >> 4);
}

void decodeRuns(const uchar* data, qint64 size, bool fourBit, const PixelPalette& palette, PixelCanvas& canvas)
{
    qint64 at = 0;
    while (at + 2 <= size && !canvas.full()) {
        const int count = data[at];
        const uchar value = data[at + 1];
        at += 2;
        if (count > 0) {
            // An encoded run: one index, or for RLE4 two alternating.
            const quint32 first = palette[fourBit ? value >> 4 : value];
            const quint32 second = palette[fourBit ? value & 0x0F : value];
            canvas.put(count, [&](qint64 i) { return (i & 1) ? second : first; });
            continue;
        }
        if (value == RleEndOfLine) {
            canvas.endLine();
        } else if (value == RleEndOfBitmap) {
            return;
        } else if (value == RleDelta) {
            if (at + 2 > size)
                return;
            canvas.move(data[at], data[at + 1]);
            at += 2;
        } else {
            // An absolute run, padded to a 16-bit boundary.
            const qint64 bytes = fourBit ? (value + 1) / 2 : value;
            if (at + bytes > size)
                return;
            const uchar* source = data + at;
            if (fourBit)
                canvas.put(value, [&](qint64 i) { return palette[nibble(source, i)]; });
            else
                canvas.put(value, [&](qint64 i) { return palette[source[i]]; });
            at += bytes + (bytes & 1);
        }
    }
}

} // namespace

bool RunLengthBitmap::Load(const uchar* file, qint64 fileBytes, DecodeTarget& target)
{
    if (fileBytes < MasksOffset)
        return false;
    const quint32 compression = readU32(file + CompressionField);
    const int bitCount = file[BitCountField] | (file[BitCountField + 1] << 8);
    const bool fourBit = compression == BiRle4 && bitCount == 4;
    if (!fourBit && !(compression == BiRle8 && bitCount == 8))
        return false;
    const qint64 headerSize = readU32(file + HeaderSizeField);
    const qint64 width = qint32(readU32(file + WidthField));
    const qint64 height = qint32(readU32(file + HeightField));
    const qint64 pixelOffset = readU32(file + PixelOffsetField);
    if (headerSize < InfoHeaderBytes || width < 1 || height == 0 || pixelOffset > fileBytes)
        return false;
    const qint64 rows = height < 0 ? -height : height;

    // The palette: as many entries as the header says, at most what the depth
    // indexes and what the file holds. Indexes past it are black.
    const qint64 paletteStart = FileHeaderBytes + headerSize;
    const qint64 maxEntries = qint64(1) << bitCount;
    qint64 entries = readU32(file + ColoursUsedField);
    if (entries == 0 || entries > maxEntries)
        entries = maxEntries;
    if (paletteStart > fileBytes)
        entries = 0;
    else
        entries = qMin(entries, (fileBytes - paletteStart) / PaletteEntryBytes);
    PixelPalette palette{};
    for (qint64 i = 0; i < entries; ++i)
        palette[size_t(i)] = qToLittleEndian(readU32(file + paletteStart + i * PaletteEntryBytes) | OpaqueAlpha);

    uchar* pixels = target.allocate(int(width), int(rows));
    if (!pixels)
        return false;
    // Top-down data (negative height) has its first row at the top.
    PixelCanvas canvas(pixels, width, rows, height < 0, palette[0]);
    decodeRuns(file + pixelOffset, fileBytes - pixelOffset, fourBit, palette, canvas);
    canvas.finish();
    target.finish(false, zw::imgBitmap);
    return true;
}
