/*
 * Decodes a Targa image held in memory into 32-bit B, G, R, A rows of a DecodeTarget. decodeInto
 * runs its steps in order. recognise parses and checks the header and the size the layout needs,
 * and attributeBitInUse reads the optional footer and extension area. Then either a 256-entry
 * colour table is built or alpha is decided from the pixel depth. Run-length data too short to
 * fill the image is refused before allocation, and decodeRows then fills every row, raw or
 * run-length, flipping rows and columns as the descriptor asks.
 */
#include "codecs/tga/TgaDecoder.h"

#include "codecs/common/DecodeTarget.h"
#include "codecs/common/OpaqueRows.h"
#include "codecs/common/StraightAlphaRows.h"
#include "codecs/tga/TgaFormat.h"

#include <zeltwerk2010/ImageTypes.h>

#include <algorithm>
#include <cstring>

namespace tga {

namespace {

// Indices are one byte, so the table always has 256 four-byte entries, whatever the map length.
constexpr int ColourTableEntries = 256;
constexpr quint16 AttributeBit = 0x8000;

bool isKnownImageType(int type)
{
    // The high nibble must be clear, and the type without the run-length flag must lie between
    // ColourMapped and Grey.
    const int kind = type & ~RunLengthFlag;
    return (type & 0xF0) == 0 && kind >= ColourMapped && kind <= Grey;
}

// Doubles the first `filled` bytes until `total` bytes hold copies of them.
void replicate(uchar* start, qint64 filled, qint64 total)
{
    // Each pass copies at most the already filled length, so source and destination never overlap.
    // Repeating a 3-byte pixel to 15 bytes fills 6, then 12, then 15 bytes in three copies.
    while (filled < total) {
        const qint64 chunk = std::min(filled, total - filled);
        std::memcpy(start + filled, start, size_t(chunk));
        filled += chunk;
    }
}

} // namespace

Expand5Table makeExpand5Table()
{
    Expand5Table table{};
    // The low three bits fill the gap left by the shift, so 0 maps to 0, 16 to 128 and 31 to 248 +
    // 7 = 255.
    for (int c = 0; c < 32; ++c)
        table[c] = uchar(c * 8 + (c & 7));
    return table;
}

TgaDecoder::TgaDecoder(const uchar* data, qint64 length, const Expand5Table& expand5)
    : m_data(data), m_length(length), m_expand5(expand5)
{
}

bool TgaDecoder::decodeInto(DecodeTarget& target)
{
    if (!recognise())
        return false;
    // This must be known before buildColourTable, which uses it for 16- and 32-bit entries.
    m_attributeInUse = attributeBitInUse();
    if (colourMapped())
        buildColourTable();
    else
        m_pixelAlpha = m_header.pixelBytes == 4
            || (m_header.depth == 16 && (m_header.descriptor & AttributeBitsMask) != 0 && m_attributeInUse);

    // The header was plausible but the data is too short, which counts as damage, so the target is
    // released.
    if (!pixelDataCanFill()) {
        target.release();
        return false;
    }
    // Every row is written below, or the pixels are released.
    uchar* bits = target.allocate(m_header.width, m_header.height);
    if (!bits)
        return false;
    StraightAlphaRows alpha;
    if (!decodeRows(bits, m_pixelAlpha ? &alpha : nullptr)) {
        target.release();
        return false;
    }
    // The image is marked as having alpha only when pixel alpha is possible and alpha.finish
    // returns true. Short-circuiting skips finish otherwise.
    int classified = zw::imgNone;
    target.finish(m_pixelAlpha && alpha.finish(classified), zw::imgTGA);
    return true;
}

bool TgaDecoder::recognise()
{
    // The input must be strictly longer than the header, so a header with nothing after it is
    // refused.
    if (m_length <= HeaderSize)
        return false;
    Header& h = m_header;
    h.idLength = m_data[0];
    h.colourMapType = m_data[1];
    h.imageType = m_data[2];
    // The 16-bit fields are read signed, so the negative checks below can reject them.
    h.firstEntry = readI16(m_data + 3);
    h.mapLength = readI16(m_data + 5);
    h.mapEntryBits = m_data[7];
    h.width = readI16(m_data + 12);
    h.height = readI16(m_data + 14);
    h.depth = m_data[16];
    h.descriptor = m_data[17];

    if (!isKnownImageType(h.imageType) || h.width <= 0 || h.height <= 0)
        return false;
    if (!isValidDepth(h.depth) || (colourMapped() && h.depth != 8))
        return false;
    // A colour-mapped type requires a map. A map on any other type is still checked, then skipped
    // through mapBytes.
    if (colourMapped() && h.colourMapType != 1)
        return false;
    if (h.colourMapType == 1 && (h.mapLength <= 0 || h.firstEntry < 0 || !isValidDepth(h.mapEntryBits)))
        return false;

    h.pixelBytes = bytesForDepth(h.depth);
    // The map stores `mapLength` entries, for palette positions firstEntry onward.
    h.mapBytes = h.colourMapType == 1 ? qint64(h.mapLength) * bytesForDepth(h.mapEntryBits) : 0;
    // Pixel data follows the header, the image ID and the map. For example, idLength 0 with 256
    // 24-bit entries starts at HeaderSize + 768.
    h.pixelOffset = HeaderSize + h.idLength + h.mapBytes;
    qint64 needed = h.pixelOffset;
    // Run-length data has no size known in advance; its minimum is checked later by
    // pixelDataCanFill.
    if (!runLength())
        needed += qint64(h.width) * h.height * h.pixelBytes;
    // Input that carries the signature near its end must also have room for a footer after the
    // pixel data.
    if (endsWithSignature())
        needed += FooterSize;
    return m_length >= needed;
}

bool TgaDecoder::endsWithSignature() const
{
    // The last 22 bytes, or the whole input when shorter, are searched for the signature anywhere
    // in that tail.
    const qint64 tail = std::min<qint64>(22, m_length);
    const uchar* begin = m_data + m_length - tail;
    const uchar* end = m_data + m_length;
    const auto* signature = reinterpret_cast<const uchar*>(FooterSignature);
    return std::search(begin, end, signature, signature + FooterSignatureLength) != end;
}

// The attribute bit (or the alpha of 32-bit map entries) counts unless a
// version 2 extension area declares an attributes type of 2 or less.
bool TgaDecoder::attributeBitInUse() const
{
    // A missing or malformed footer or extension area leaves the attribute bit in effect; the
    // final byte must be zero.
    if (m_length < FooterSize || m_data[m_length - 1] != 0)
        return true;
    if (std::memcmp(m_data + m_length - 18, FooterSignature, FooterSignatureLength) != 0)
        return true;
    // The offset is read as signed 32 bits, so values of 2^31 or more become negative and are
    // refused. The area must also end before the final byte.
    const qint64 extension = qint32(readU32(m_data + m_length - FooterSize));
    if (extension <= 0 || extension + ExtensionAreaSize > m_length - 1)
        return true;
    // The area's first field must equal its size, or the area is ignored.
    if (readU16(m_data + extension) != ExtensionAreaSize)
        return true;
    return m_data[extension + ExtensionAttributesTypeOffset] > 2;
}

bool TgaDecoder::colourMapped() const
{
    return (m_header.imageType & ~RunLengthFlag) == ColourMapped;
}

bool TgaDecoder::runLength() const
{
    return (m_header.imageType & RunLengthFlag) != 0;
}

// Every row needs at least one packet per 128 pixels, so a short input is
// refused before the image is allocated.
bool TgaDecoder::pixelDataCanFill() const
{
    if (!runLength())
        return true;
    // For example, width 300 needs 3 packets per row, and each packet holds at least a header byte
    // and one pixel. So 24-bit data of height 10 needs at least 10 * 3 * 4 = 120 bytes.
    const qint64 packetsPerRow = (m_header.width + MaxPacketPixels - 1) / MaxPacketPixels;
    const qint64 smallest = qint64(m_header.height) * packetsPerRow * (1 + m_header.pixelBytes);
    return m_length - m_header.pixelOffset >= smallest;
}

void TgaDecoder::buildColourTable()
{
    // Entries the map does not store stay zero, including their alpha.
    m_colourTable.assign(ColourTableEntries * 4, 0);
    const Header& h = m_header;
    const int entryBytes = bytesForDepth(h.mapEntryBits);
    const uchar* stored = m_data + HeaderSize + h.idLength;
    // Entries past index 255 are dropped. firstEntry 250 with mapLength 20 reads only 6 entries,
    // and a firstEntry above 255 reads none.
    const int entries = std::min(h.mapLength, ColourTableEntries - h.firstEntry);
    for (int k = 0; k < entries; ++k, stored += entryBytes) {
        uchar* entry = &m_colourTable[size_t(h.firstEntry + k) * 4];
        switch (entryBytes) {
        case 1:
            entry[0] = entry[1] = entry[2] = stored[0];
            break;
        case 2: {
            const quint16 v = readU16(stored);
            entry[0] = m_expand5[v & 31];
            entry[1] = m_expand5[(v >> 5) & 31];
            entry[2] = m_expand5[(v >> 10) & 31];
            // A 16-bit entry with its attribute bit clear becomes opaque. Others keep alpha 0
            // here, which becomes 255 below when no entry has alpha.
            if (h.mapEntryBits == 16 && m_attributeInUse && !(v & AttributeBit))
                entry[3] = 255;
            break;
        }
        // The stored bytes are copied in their stored order into the first three channels; alpha
        // stays 0 for now.
        case 3:
            std::memcpy(entry, stored, 3);
            break;
        default:
            std::memcpy(entry, stored, 3);
            // 32-bit entries keep their stored alpha only while the attribute bit is in use.
            if (m_attributeInUse)
                entry[3] = stored[3];
            break;
        }
    }
    m_pixelAlpha = false;
    // A nonzero alpha in any of the 256 slots, stored or not, turns on alpha for the whole image.
    for (int i = 0; i < ColourTableEntries && !m_pixelAlpha; ++i)
        m_pixelAlpha = m_colourTable[size_t(i) * 4 + 3] != 0;
    // Without any alpha the image is opaque: give every entry alpha 255 now.
    if (!m_pixelAlpha)
        for (int i = 0; i < ColourTableEntries; ++i)
            m_colourTable[size_t(i) * 4 + 3] = 255;
}

// Rows are classified for alpha as each is written, while it is still in the cache.
bool TgaDecoder::decodeRows(uchar* bits, StraightAlphaRows* alpha)
{
    const Header& h = m_header;
    const qint64 stride = qint64(h.width) * 4;
    const bool topDown = (h.descriptor & TopToBottomBit) != 0;
    const qint64 storedRowBytes = qint64(h.width) * h.pixelBytes;
    // With TopToBottomBit set, stored row 0 lands in buffer row height - 1. Otherwise each stored
    // row keeps its index.
    auto targetRow = [&](int stored) { return bits + (topDown ? h.height - 1 - stored : stored) * stride; };
    // Stored 32-bit rows running left to right are already in place.
    const bool inPlace = h.pixelBytes == 4 && !(h.descriptor & RightToLeftBit);
    auto finishRow = [&](uchar* row) {
        if (alpha)
            alpha->take(row, h.width);
    };

    if (!runLength()) {
        const uchar* stored = m_data + h.pixelOffset;
        for (int r = 0; r < h.height; ++r, stored += storedRowBytes) {
            uchar* row = targetRow(r);
            if (inPlace)
                std::memcpy(row, stored, size_t(stride));
            else
                placeRow(stored, row);
            finishRow(row);
        }
        return true;
    }
    qint64 pos = h.pixelOffset;
    // The scratch row is needed only when a row must be converted. Rows that are already in place
    // decode straight into the target.
    std::vector<uchar> storedRow(inPlace ? 0 : static_cast<size_t>(storedRowBytes));
    for (int r = 0; r < h.height; ++r) {
        uchar* row = targetRow(r);
        // pos carries across rows, so each row's packets begin where the previous row's ended.
        if (!readRunLengthRow(pos, inPlace ? row : storedRow.data()))
            return false;
        if (!inPlace)
            placeRow(storedRow.data(), row);
        finishRow(row);
    }
    return true;
}

// Decodes the packets of one row; a packet may not run past the row's end.
bool TgaDecoder::readRunLengthRow(qint64& pos, uchar* row) const
{
    const int pixelBytes = m_header.pixelBytes;
    int x = 0;
    while (x < m_header.width) {
        // Running out of input mid-row fails the row, and decodeInto then releases the target.
        if (pos >= m_length)
            return false;
        const int packet = m_data[pos++];
        // The packet byte without RunPacketBit is the count minus one; a value of 5 gives 6
        // pixels.
        const int count = (packet & ~RunPacketBit) + 1;
        if (x + count > m_header.width)
            return false;
        uchar* target = row + qint64(x) * pixelBytes;
        if (packet & RunPacketBit) {
            // A run packet stores one pixel, which replicate copies across all count pixels.
            if (m_length - pos < pixelBytes)
                return false;
            std::memcpy(target, m_data + pos, size_t(pixelBytes));
            pos += pixelBytes;
            replicate(target, pixelBytes, qint64(count) * pixelBytes);
        } else {
            const qint64 bytes = qint64(count) * pixelBytes;
            if (m_length - pos < bytes)
                return false;
            std::memcpy(target, m_data + pos, size_t(bytes));
            pos += bytes;
        }
        x += count;
    }
    return true;
}

// Converts one stored row to B, G, R, A; alpha is straight at this point.
void TgaDecoder::placeRow(const uchar* stored, uchar* target) const
{
    const int width = m_header.width;
    const bool rightToLeft = (m_header.descriptor & RightToLeftBit) != 0;
    const qint64 step = rightToLeft ? -4 : 4;
    // Right-to-left rows are written from the last pixel backwards.
    uchar* d = rightToLeft ? target + qint64(width - 1) * 4 : target;

    if (colourMapped()) {
        for (int i = 0; i < width; ++i, d += step)
            std::memcpy(d, &m_colourTable[size_t(stored[i]) * 4], 4);
        return;
    }
    switch (m_header.pixelBytes) {
    case 1:
        for (int i = 0; i < width; ++i, d += step) {
            d[0] = d[1] = d[2] = stored[i];
            d[3] = 255;
        }
        break;
    case 2:
        for (int i = 0; i < width; ++i, d += step) {
            const quint16 v = readU16(stored + i * 2);
            d[0] = m_expand5[v & 31];
            d[1] = m_expand5[(v >> 5) & 31];
            d[2] = m_expand5[(v >> 10) & 31];
            // With pixel alpha, a set attribute bit gives alpha 0 and a clear bit gives 255.
            // Without pixel alpha, every pixel is opaque.
            d[3] = (m_pixelAlpha && (v & AttributeBit)) ? 0 : 255;
        }
        break;
    case 3:
        if (!rightToLeft) {
            // Left-to-right 24-bit rows go through the shared expand24 helper; right-to-left rows
            // take the loop below.
            OpaqueRows::expand24(stored, target, width);
            break;
        }
        for (int i = 0; i < width; ++i, d += step, stored += 3) {
            d[0] = stored[0];
            d[1] = stored[1];
            d[2] = stored[2];
            d[3] = 255;
        }
        break;
    default:
        if (!rightToLeft) {
            std::memcpy(target, stored, size_t(width) * 4);
            break;
        }
        for (int i = 0; i < width; ++i, d += step, stored += 4)
            std::memcpy(d, stored, 4);
        break;
    }
}

} // namespace tga
