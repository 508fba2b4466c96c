/*
 * Owning surfaces allocate a buffer capped at 2 GiB with rows padded to the requested alignment,
 * while views wrap memory passed in. pixel and setPixel read and write raw values at each
 * supported depth. colorOf and rawOf convert between raw values and COLORREF: indexed depths go
 * through the colour table, with the monochrome-device flag overriding it, and other depths go
 * through the channel masks. defaultColorTable builds the standard tables for indexed formats.
 */
#include "platform/gdi/Surface.h"

#include "platform/LargePages.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>

namespace zw::gdi {

namespace {

constexpr qint64 maxSurfaceBytes = qint64(1) << 31;

// Position and width of a mask's bits; an empty mask counts as zero bits at shift zero.
int maskShift(quint32 mask) { return mask ? std::countr_zero(mask) : 0; }
int maskBits(quint32 mask) { return mask ? std::popcount(mask) : 0; }

// Widens a channel of `bits` bits to 8 by repeating its high bits.
int widen(quint32 value, int bits)
{
    // A 5-bit 0x10 fills 8 bits as 0x80 then 0x04, giving 0x84, and 0x1F gives 0xFF; channels of 8
    // or more bits keep only their top 8 bits.
    if (bits <= 0)
        return 0;
    if (bits >= 8)
        return int(value >> (bits - 8)) & 0xFF;
    int result = 0;
    int filled = 0;
    while (filled < 8) {
        int shift = 8 - filled - bits;
        result |= shift >= 0 ? int(value << shift) : int(value >> -shift);
        filled += bits;
    }
    return result & 0xFF;
}

// Keeps the top bits of an 8-bit value that fit the mask and moves them into place: 255 into
// 0x7C00 is 0x1F shifted left by 10.
quint32 narrow(int value8, quint32 mask)
{
    const int bits = maskBits(mask);
    const quint32 v = bits >= 8 ? quint32(value8) << (bits - 8) : quint32(value8) >> (8 - bits);
    return (v << maskShift(mask)) & mask;
}

} // namespace

// Rounds a row's bits up to whole units of `alignment` bytes: 3 pixels at 24 bits are 72 bits,
// which become 12 bytes at the default 4.
qint64 Surface::strideFor(int width, int bitCount, int alignment)
{
    const qint64 bitsPerRow = qint64(width) * bitCount;
    const qint64 alignBits = qint64(alignment) * 8;
    return (bitsPerRow + alignBits - 1) / alignBits * alignment;
}

bool Surface::validBitCount(int bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

Surface::Surface(int width, int height, int bitCount, bool topDown, int rowAlignment, Fill fill)
    : m_width(width), m_height(height), m_bitCount(bitCount), m_topDown(topDown), m_bits(nullptr)
{
    // The stride is computed in 64 bits so the product checked against the 2 GiB cap cannot wrap.
    const qint64 stride = strideFor(width, bitCount, rowAlignment);
    if (width <= 0 || height <= 0 || !validBitCount(bitCount) || stride * height > maxSurfaceBytes)
        throw std::bad_alloc();
    m_stride = int(stride);
    m_storage = newStorage(stride * height, fill);
    m_bits = m_storage.get();
    // Indexed surfaces start with a full table of 2^bitCount all-zero entries.
    if (bitCount <= 8)
        m_colors.assign(size_t(1) << bitCount, RGBQUAD{});
    setMasks(0, 0, 0);
}

// The view neither checks its arguments nor frees the bits, and its stride always uses the default
// 4-byte alignment.
Surface::Surface(int width, int height, int bitCount, bool topDown, uchar* bits)
    : m_width(width), m_height(height), m_bitCount(bitCount), m_topDown(topDown),
      m_stride(int(strideFor(width, bitCount))), m_bits(bits)
{
    if (bitCount <= 8)
        m_colors.assign(size_t(1) << bitCount, RGBQUAD{});
    setMasks(0, 0, 0);
}

Surface::Storage Surface::newStorage(qint64 bytes, Fill fill)
{
    void* memory = fill == Fill::Zeroed ? std::calloc(size_t(bytes), 1) : std::malloc(size_t(bytes));
    Storage storage(static_cast<uchar*>(memory));
    if (!storage)
        throw std::bad_alloc();
    adviseLargePages(memory, size_t(bytes));
    return storage;
}

std::unique_ptr<Surface> Surface::clone() const
try {
    // The constructor's own buffer is replaced below: the copy takes this surface's stride and
    // byte size, so a view is copied byte for byte with its layout intact.
    auto copy = std::make_unique<Surface>(m_width, m_height, m_bitCount, m_topDown, 1);
    copy->m_stride = m_stride;
    copy->m_storage = newStorage(byteSize(), Fill::Uncleared);
    copy->m_bits = copy->m_storage.get();
    std::copy(m_bits, m_bits + byteSize(), copy->m_bits);
    copy->m_colors = m_colors;
    std::copy(std::begin(m_masks), std::end(m_masks), copy->m_masks);
    copy->m_monochromeDevice = m_monochromeDevice;
    return copy;
} catch (const std::bad_alloc&) {
    return nullptr;
}

void Surface::setMasks(quint32 red, quint32 green, quint32 blue)
{
    // All-zero masks select 5-5-5 for 16 bits and 8-8-8 for 24 and 32; indexed depths keep zero
    // masks.
    if (!red && !green && !blue) {
        if (m_bitCount == 16) {
            red = 0x7C00, green = 0x03E0, blue = 0x001F;
        } else if (m_bitCount >= 24) {
            red = 0xFF0000, green = 0xFF00, blue = 0xFF;
        }
    }
    m_masks[0] = red;
    m_masks[1] = green;
    m_masks[2] = blue;
}

bool Surface::hasDefaultMasks() const
{
    if (m_bitCount == 16)
        return m_masks[0] == 0x7C00 && m_masks[1] == 0x03E0 && m_masks[2] == 0x001F;
    return m_bitCount < 16 || (m_masks[0] == 0xFF0000 && m_masks[1] == 0xFF00 && m_masks[2] == 0xFF);
}

bool Surface::sameFormat(const Surface& other) const
{
    if (m_bitCount != other.m_bitCount || m_monochromeDevice != other.m_monochromeDevice)
        return false;
    // Colour tables are compared on red, green and blue only, and monochrome device bitmaps ignore
    // their tables.
    if (indexed()) {
        if (m_monochromeDevice)
            return true;
        for (size_t i = 0; i < m_colors.size(); ++i) {
            const RGBQUAD &a = m_colors[i], &b = other.m_colors[i];
            if (a.rgbRed != b.rgbRed || a.rgbGreen != b.rgbGreen || a.rgbBlue != b.rgbBlue)
                return false;
        }
        return true;
    }
    return m_masks[0] == other.m_masks[0] && m_masks[1] == other.m_masks[1] && m_masks[2] == other.m_masks[2];
}

quint32 Surface::rawMask() const
{
    // Shifting 1 by 32 would be undefined, so 32 bits is handled on its own.
    return m_bitCount == 32 ? 0xFFFFFFFFu : (quint32(1) << m_bitCount) - 1;
}

quint32 Surface::pixel(int x, int y) const
{
    // Pixels are little-endian in memory; at 1 bit the leftmost pixel is the high bit, so x = 10
    // reads byte 1, bit 5, and at 4 bits even x is the high nibble.
    const uchar* r = row(y);
    switch (m_bitCount) {
    case 1:
        return r[x >> 3] >> (7 - (x & 7)) & 1;
    case 4:
        return (x & 1) ? r[x >> 1] & 0x0F : r[x >> 1] >> 4;
    case 8:
        return r[x];
    case 16:
        return quint32(r[2 * x]) | quint32(r[2 * x + 1]) << 8;
    case 24:
        return quint32(r[3 * x]) | quint32(r[3 * x + 1]) << 8 | quint32(r[3 * x + 2]) << 16;
    default:
        return quint32(r[4 * x]) | quint32(r[4 * x + 1]) << 8 | quint32(r[4 * x + 2]) << 16 |
               quint32(r[4 * x + 3]) << 24;
    }
}

void Surface::setPixel(int x, int y, quint32 raw)
{
    uchar* r = row(y);
    switch (m_bitCount) {
    // Sub-byte depths read, modify and write the byte so neighbouring pixels survive; bits of raw
    // beyond the depth are dropped.
    case 1: {
        const uchar bit = uchar(0x80 >> (x & 7));
        r[x >> 3] = (raw & 1) ? (r[x >> 3] | bit) : (r[x >> 3] & ~bit);
        break;
    }
    case 4:
        r[x >> 1] = (x & 1) ? uchar((r[x >> 1] & 0xF0) | (raw & 0x0F)) : uchar((r[x >> 1] & 0x0F) | (raw & 0x0F) << 4);
        break;
    case 8:
        r[x] = uchar(raw);
        break;
    case 16:
        r[2 * x] = uchar(raw);
        r[2 * x + 1] = uchar(raw >> 8);
        break;
    case 24:
        r[3 * x] = uchar(raw);
        r[3 * x + 1] = uchar(raw >> 8);
        r[3 * x + 2] = uchar(raw >> 16);
        break;
    default:
        r[4 * x] = uchar(raw);
        r[4 * x + 1] = uchar(raw >> 8);
        r[4 * x + 2] = uchar(raw >> 16);
        r[4 * x + 3] = uchar(raw >> 24);
        break;
    }
}

COLORREF Surface::colorOf(quint32 raw) const
{
    if (indexed()) {
        // Any nonzero raw value reads as white on a monochrome device bitmap.
        if (m_monochromeDevice)
            return raw ? 0xFFFFFF : 0;
        const RGBQUAD& q = m_colors[raw & rawMask()];
        return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
    }
    // The default 24- and 32-bit layout only needs red and blue swapped, and the alpha byte is
    // dropped.
    if (hasDefaultMasks() && m_bitCount >= 24)
        return swapRedBlue(raw & 0xFFFFFF);
    // Other layouts widen each masked channel: 16-bit 0x7C00 gives red 0x1F, widened to 255, so
    // RGB(255, 0, 0).
    const auto channel = [&](int i) { return widen((raw & m_masks[i]) >> maskShift(m_masks[i]), maskBits(m_masks[i])); };
    return RGB(channel(0), channel(1), channel(2));
}

quint32 Surface::rawOf(COLORREF color) const
{
    if (indexed()) {
        if (m_monochromeDevice)
            return nearestIndex(color) ? 1 : 0;
        return nearestIndex(color);
    }
    if (hasDefaultMasks() && m_bitCount >= 24)
        return swapRedBlue(color & 0xFFFFFF);
    return narrow(GetRValue(color), m_masks[0]) | narrow(GetGValue(color), m_masks[1]) |
           narrow(GetBValue(color), m_masks[2]);
}

quint32 Surface::nearestIndex(COLORREF color) const
{
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    if (m_monochromeDevice) {
        // nearer to white than to black
        const int dBlack = r * r + g * g + b * b;
        const int dWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
        // Ties go to black; grey 128 is nearer white (48387 against 49152) and so maps to 1.
        return dWhite < dBlack ? 1 : 0;
    }
    quint32 best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (size_t i = 0; i < m_colors.size(); ++i) {
        const RGBQUAD& q = m_colors[i];
        const int dr = r - q.rgbRed, dg = g - q.rgbGreen, db = b - q.rgbBlue;
        const int distance = dr * dr + dg * dg + db * db;
        // Squared RGB distance; the strict < keeps the lowest index on ties, and an exact match
        // ends the search.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = quint32(i);
            if (distance == 0)
                break;
        }
    }
    return best;
}

std::vector<RGBQUAD> defaultColorTable(int bitCount)
{
    // RGBQUAD stores blue, green, red, so the lambda takes arguments in RGB order and reorders
    // them.
    const auto quad = [](int r, int g, int b) { return RGBQUAD{quint8(b), quint8(g), quint8(r), 0}; };
    if (bitCount == 1)
        return {quad(0, 0, 0), quad(255, 255, 255)};
    static const int vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                   {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                   {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                   {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    std::vector<RGBQUAD> table;
    if (bitCount == 4) {
        for (const auto& c : vga)
            table.push_back(quad(c[0], c[1], c[2]));
        return table;
    }
    if (bitCount == 8) {
        // the 16 VGA colours first, then a 6x6x6 colour cube, then a grey ramp
        for (const auto& c : vga)
            table.push_back(quad(c[0], c[1], c[2]));
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    table.push_back(quad(r * 51, g * 51, b * 51));
        // Entries 232 to 255 form a 24-step grey ramp from 0 to 255; entry 243, for example, is 11
        // * 255 / 23 = 121.
        while (table.size() < 256) {
            const int level = int(table.size() - 232) * 255 / 23;
            table.push_back(quad(level, level, level));
        }
    }
    // Depths other than 1, 4 and 8 get an empty table.
    return table;
}

} // namespace zw::gdi
