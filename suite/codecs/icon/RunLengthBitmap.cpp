#include "codecs/icon/RunLengthBitmap.h"

#include "codecs/icon/BmpFormat.h"
#include "image/object/clsImageMMXPrivate.h"

#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <QtEndian>
#include <array>
#include <cstring>

namespace {

using namespace BmpFormat;

quint32 readU32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// Colour indexes of the whole picture, row 0 at the bottom; unreached pixels stay 0.
class IndexCanvas {
public:
    IndexCanvas(qint64 width, qint64 rows) : m_width(width), m_rows(rows), m_indexes(width * rows, 0) {}

    void put(uchar index)
    {
        if (m_x < m_width && m_y < m_rows)
            m_indexes[m_y * m_width + m_x] = index;
        ++m_x;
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
    const QByteArray& indexes() const { return m_indexes; }

private:
    qint64 m_width;
    qint64 m_rows;
    qint64 m_x = 0;
    qint64 m_y = 0;
    QByteArray m_indexes;
};

// Puts `count` pixels taken from `source` (two per byte for RLE4, high nibble first).
void putPixels(IndexCanvas& canvas, const uchar* source, int count, bool fourBit)
{
    for (int i = 0; i < count; ++i) {
        if (fourBit)
            canvas.put(uchar((i & 1) ? source[i / 2] & 0x0F : source[i / 2] >> 4));
        else
            canvas.put(source[i]);
    }
}

void decodeRuns(const uchar* data, qint64 size, bool fourBit, IndexCanvas& canvas)
{
    qint64 at = 0;
    while (at + 2 <= size && !canvas.full()) {
        const int count = data[at];
        const uchar value = data[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                canvas.put(fourBit ? uchar((i & 1) ? value & 0x0F : value >> 4) : value);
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
            putPixels(canvas, data + at, value, fourBit);
            at += bytes + (bytes & 1);
        }
    }
}

} // namespace

bool RunLengthBitmap::Load(const uchar* file, qint64 fileBytes, clsImageMMX& cHost)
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
    std::array<quint32, 256> palette{};
    for (qint64 i = 0; i < entries; ++i)
        palette[size_t(i)] = readU32(file + paletteStart + i * PaletteEntryBytes) | 0xFF000000u;

    IndexCanvas canvas(width, rows);
    decodeRuns(file + pixelOffset, fileBytes - pixelOffset, fourBit, canvas);
    if (!cHost.InitializeDIB(int(width), int(rows)))
        return false;

    // Top-down data (negative height) has its first row at the top.
    const uchar* indexes = reinterpret_cast<const uchar*>(canvas.indexes().constData());
    quint32* pixels = reinterpret_cast<quint32*>(clsImageMMXPrivate::get(cHost).bits);
    for (qint64 y = 0; y < rows; ++y) {
        const qint64 memoryRow = height < 0 ? rows - 1 - y : y;
        const uchar* source = indexes + y * width;
        quint32* target = pixels + memoryRow * width;
        for (qint64 x = 0; x < width; ++x)
            target[x] = qToLittleEndian(palette[source[x]]);
    }
    cHost.setAlpha(false);
    clsImageMMXPrivate::get(cHost).SetImageType(zw::imgBitmap);
    return true;
}
