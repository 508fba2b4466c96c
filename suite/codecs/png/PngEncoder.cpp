/*
 * Turns a clsImageMMX's premultiplied 32-bit pixels into a complete PNG file held in memory.
 * encode() drives a fixed sequence. analyseColors first gathers the distinct pixel values, or
 * marks the image as true colour. planTrueColor or planPalette then fixes the colour type, bytes
 * per pixel, palette, colour key and tRNS bytes. backgroundData may add a palette entry, so it
 * runs before any chunk is written. rawRow converts each stored row to PNG samples for
 * compressedRows, which filters and compresses them. Every chunk's CRC comes from the zlib
 * binding, and any failed CRC or compression makes encode return no file.
 */
#include "codecs/png/PngEncoder.h"

#include "codecs/png/PngFormat.h"
#include "codecs/png/PngPropertyStore.h"
#include "image/object/PremultipliedAlpha.h"
#include "codecs/png/ZlibBinding.h"
#include "platform/text/Ansi.h"

#include <zeltwerk2010/ImageTypes.h>
#include <zeltwerk2010/clsImageMMX.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>

namespace {

// analyseColors gives up on a palette when a 257th distinct value appears.
constexpr size_t kMaxPaletteColors = 256;
// Custom texts longer than this, counted in QString units rather than encoded bytes, are tried as
// zTXt.
constexpr int kZtxtThreshold = 1024;

// These helpers assume alpha is in the top byte and blue in the lowest byte of a 32-bit value.
inline unsigned alphaOf(quint32 c) { return c >> 24; }
inline unsigned redOf(quint32 c) { return (c >> 16) & 0xFF; }
inline unsigned greenOf(quint32 c) { return (c >> 8) & 0xFF; }
inline unsigned blueOf(quint32 c) { return c & 0xFF; }

// Output buffer size for compressing n bytes: n + 1 % + 12, rounded half to even.
size_t compressionBound(size_t n)
{
    // For example, n = 1000 gives 1000 + 10 + 12 = 1022, and n = 50 gives 62.5, which rounds to 62
    // under the default rounding mode.
    return size_t(std::nearbyint(double(n) + double(n) * 0.01 + 12.0));
}

QByteArray compressWith(const ZlibBinding& zlib, const uchar* data, size_t length, bool& ok)
{
    size_t outLength = compressionBound(length);
    QByteArray out(qsizetype(outLength), Qt::Uninitialized);
    // A return value of 0 means success. On failure ok is false and the returned array is empty.
    ok = zlib.compress(reinterpret_cast<uchar*>(out.data()), outLength, data, length) == 0;
    out.resize(ok ? qsizetype(outLength) : 0);
    return out;
}

void appendBE16(QByteArray& out, unsigned v)
{
    // The value is written as two bytes, high byte first, and char truncation drops any bits above
    // 16. For example, 1000 becomes 0x03 0xE8.
    out.append(char(v >> 8)).append(char(v));
}

// False when the CRC cannot be computed.
bool appendChunk(QByteArray& png, const ZlibBinding& zlib, quint32 type, const QByteArray& data)
{
    // The chunk layout is length, type, data, then a CRC. The CRC covers the type and the data but
    // not the length.
    uchar head[8];
    png::writeBE32(head, quint32(data.size()));
    png::writeBE32(head + 4, type);
    png.append(reinterpret_cast<const char*>(head), 8).append(data);
    // The CRC of the type seeds the CRC of the data, so the two are chained into one checksum.
    std::optional<quint32> crc = zlib.crc32(head + 4, 4);
    if (crc)
        crc = zlib.crc32(reinterpret_cast<const uchar*>(data.constData()), size_t(data.size()), *crc);
    if (!crc)
        return false;
    uchar tail[4];
    png::writeBE32(tail, *crc);
    png.append(reinterpret_cast<const char*>(tail), 4);
    return true;
}

// Applies one of the standard filters to a row.
void filterRow(png::FilterType filter, const uchar* raw, const uchar* above, size_t length, int step, uchar* out)
{
    // s clamps the pixel step to the row length, so the first-pixel loops cannot overrun rows
    // narrower than one pixel's bytes.
    const size_t s = std::min(size_t(step), length);
    // Each difference wraps modulo 256 through the uchar cast, so a decoder's wrapping addition
    // restores the raw byte.
    switch (filter) {
    case png::FilterType::Sub:
        std::memcpy(out, raw, s);
        for (size_t i = s; i < length; ++i)
            out[i] = uchar(raw[i] - raw[i - s]);
        break;
    case png::FilterType::Up:
        for (size_t i = 0; i < length; ++i)
            out[i] = uchar(raw[i] - above[i]);
        break;
    case png::FilterType::Average:
        // For the first pixel's bytes the left neighbour counts as 0, so the prediction is just
        // half the byte above.
        for (size_t i = 0; i < s; ++i)
            out[i] = uchar(raw[i] - (above[i] >> 1));
        for (size_t i = s; i < length; ++i)
            out[i] = uchar(raw[i] - ((raw[i - s] + above[i]) >> 1));
        break;
    case png::FilterType::Paeth:
        // With left and upper-left both 0, paeth(0, b, 0) always yields b, so the first pixel here
        // matches Up.
        for (size_t i = 0; i < s; ++i)
            out[i] = uchar(raw[i] - above[i]);
        for (size_t i = s; i < length; ++i)
            out[i] = uchar(raw[i] - png::paeth(raw[i - s], above[i], above[i - s]));
        break;
    case png::FilterType::None:
        std::memcpy(out, raw, length);
        break;
    }
}

// Scores the candidate filters of one row and returns the cheapest: the sum
// of absolute differences from each prediction, abandoned once above the best.
png::FilterType adaptiveFilter(const uchar* raw, const uchar* above, size_t length, int step, bool firstRow)
{
    const size_t s = size_t(step);
    // A filter is kept only if its total stays at or below this bound. When no filter qualifies,
    // None remains the choice.
    qint64 best = 254 * qint64(length);
    png::FilterType choice = png::FilterType::None;
    auto consider = [&](png::FilterType filter, auto costAt) {
        qint64 sum = 0;
        for (size_t i = 0; i < length; ++i) {
            sum += costAt(i);
            // Only strictly greater sums are abandoned, so a later candidate that ties the best
            // one replaces it.
            if (sum > best)
                return;
        }
        best = std::max<qint64>(sum, 1);
        choice = filter;
    };
    // None's cost is the raw bytes themselves, which amounts to a prediction of 0.
    consider(png::FilterType::None, [&](size_t i) { return qint64(raw[i]); });
    consider(png::FilterType::Sub, [&](size_t i) { return i < s ? qint64(raw[i]) : qint64(std::abs(raw[i] - raw[i - s])); });
    // On the first row, above is the zero-filled start buffer, so Up, Average and Paeth are not
    // scored.
    if (firstRow)
        return choice;
    consider(png::FilterType::Up, [&](size_t i) { return qint64(std::abs(raw[i] - above[i])); });
    consider(png::FilterType::Average, [&](size_t i) {
        const int left = i >= s ? raw[i - s] : 0;
        return qint64(std::abs(raw[i] - ((left + above[i]) >> 1)));
    });
    consider(png::FilterType::Paeth, [&](size_t i) {
        const int left = i >= s ? raw[i - s] : 0;
        const int upLeft = i >= s ? above[i - s] : 0;
        return qint64(std::abs(raw[i] - png::paeth(left, above[i], upLeft)));
    });
    return choice;
}

} // namespace

// Per the header, rows are stored bottom row first, 4 bytes per pixel.
const uchar* PngEncoder::pixels() const { return reinterpret_cast<const uchar*>(m_image.BitsPointer()); }

PngEncoder::PngEncoder(const clsImageMMX& image, const PngPropertyStore& properties, const ZlibBinding& zlib)
    : m_image(image), m_properties(properties), m_zlib(zlib), m_width(image.Width()), m_height(image.Height())
{
}

// Runs of equal neighbouring pixels are skipped before the binary search. Insertion keeps m_colors
// sorted as signed values, which rawRow and planPalette rely on when they look values up with
// lower_bound.
void PngEncoder::analyseColors()
{
    const uchar* bits = pixels();
    const qint64 count = qint64(m_width) * m_height;
    bool haveLast = false;
    qint32 last = 0;
    for (qint64 i = 0; i < count; ++i) {
        qint32 value;
        std::memcpy(&value, bits + i * 4, 4);
        if (haveLast && value == last)
            continue;
        haveLast = true;
        last = value;
        const auto at = std::lower_bound(m_colors.begin(), m_colors.end(), value);
        if (at != m_colors.end() && *at == value)
            continue;
        // A new value arriving while 256 are already held switches the image to true colour and
        // frees the list.
        if (m_colors.size() == kMaxPaletteColors) {
            m_colors.clear();
            m_trueColor = true;
            return;
        }
        m_colors.insert(at, value);
    }
}

void PngEncoder::planPalette()
{
    // Without an alpha channel the alpha byte is ignored, and every colour counts as opaque.
    const bool alpha = m_image.Alpha();
    auto alphaOfColor = [&](qint32 c) { return alpha ? alphaOf(quint32(c)) : 255u; };

    int nonOpaque = 0;
    qint32 single = 0;
    bool allGrey = true;
    for (const qint32 c : m_colors) {
        const quint32 u = quint32(c);
        if (alphaOfColor(c) != 255) {
            ++nonOpaque;
            single = c;
        }
        // A colour is grey only when its red, green and blue are equal.
        allGrey = allGrey && redOf(u) == blueOf(u) && greenOf(u) == blueOf(u);
    }
    m_transparency = nonOpaque == 0 ? Transparency::None : nonOpaque == 1 ? Transparency::Single : Transparency::Several;

    // Grey keeps a lone non-opaque colour only when it is fully transparent:
    // a grey key cannot carry partial alpha, which would be lost.
    const bool greyKeepsAlpha = m_transparency == Transparency::None
        || (m_transparency == Transparency::Single && alphaOfColor(single) == 0);
    if (allGrey && greyKeepsAlpha) {
        m_colorType = png::kGrey;
        if (alpha) {
            std::array<bool, 256> used{};
            for (const qint32 c : m_colors)
                if (alphaOf(quint32(c)) != 0)
                    used[blueOf(quint32(c))] = true;
            // The key is the lowest grey level not used by any colour whose alpha is non-zero.
            // Blue stands for the level because the channels are equal.
            m_greyKey = int(std::find(used.begin(), used.end(), false) - used.begin());
        }
        if (m_transparency != Transparency::None)
            m_transparencyBytes = QByteArray("\0", 1) + char(m_greyKey);
        return;
    }

    // With transparency: non-opaque colours first (ascending), then the
    // opaque ones (descending), so tRNS lists only the leading entries.
    std::vector<qint32> order;
    if (m_transparency == Transparency::None) {
        order = m_colors;
    } else {
        for (const qint32 c : m_colors)
            if (alphaOfColor(c) != 255)
                order.push_back(c);
        for (auto it = m_colors.rbegin(); it != m_colors.rend(); ++it)
            if (alphaOfColor(*it) == 255)
                order.push_back(*it);
    }
    // leading equals the length of tRNS: one alpha byte for each non-opaque palette entry.
    const size_t leading = m_transparency == Transparency::None ? 0 : size_t(nonOpaque);

    m_paletteIndex.resize(m_colors.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const quint32 c = quint32(order[i]);
        const unsigned a = alphaOfColor(order[i]);
        uchar rgb[3] = {0, 0, 0};
        // Opaque colours keep their channels, partly transparent ones are unpremultiplied, and
        // fully transparent ones become black.
        if (a == 255) {
            rgb[0] = uchar(redOf(c));
            rgb[1] = uchar(greenOf(c));
            rgb[2] = uchar(blueOf(c));
        } else if (a != 0) {
            rgb[0] = zw::unpremultiplied(redOf(c), a);
            rgb[1] = zw::unpremultiplied(greenOf(c), a);
            rgb[2] = zw::unpremultiplied(blueOf(c), a);
        }
        m_palette.append(reinterpret_cast<const char*>(rgb), 3);
        if (i < leading)
            m_transparencyBytes.append(char(a));
        // For example, with m_colors = {c0 opaque, c1 clear, c2 opaque}, order is {c1, c2, c0}.
        // That gives m_paletteIndex = {2, 0, 1} and tRNS = {0}.
        const auto at = std::lower_bound(m_colors.begin(), m_colors.end(), order[i]);
        m_paletteIndex[size_t(at - m_colors.begin())] = uchar(i);
    }
}

void PngEncoder::planTrueColor()
{
    m_colorType = png::kTrueColor;
    m_bytesPerPixel = 3;
    if (!m_image.Alpha())
        return;
    // Each array marks the byte values that opaque pixels use in one channel, in memory order.
    std::array<std::array<bool, 256>, 3> used{}; // blue, green, red of opaque pixels
    const uchar* bits = pixels();
    const qint64 count = qint64(m_width) * m_height;
    bool anyTransparent = false;
    for (qint64 i = 0; i < count; ++i) {
        const uchar* p = bits + i * 4;
        if (p[3] == 255) {
            used[0][p[0]] = used[1][p[1]] = used[2][p[2]] = true;
        } else if (p[3] == 0) {
            anyTransparent = true;
        } else {
            m_colorType = png::kTrueColorAlpha;
            m_bytesPerPixel = 4;
            return;
        }
    }
    if (!anyTransparent)
        return;
    // v must be unused by opaque pixels in at least one channel, so no opaque pixel can match the
    // key (v, v, v). If every channel uses all 256 values, the image falls back to RGBA.
    for (const auto& channel : used) {
        const auto free = std::find(channel.begin(), channel.end(), false);
        if (free != channel.end()) {
            m_colorKey = int(free - channel.begin());
            m_transparencyBytes = QByteArray(6, '\0');
            // tRNS holds three 16-bit samples. Only the low bytes, at offsets 1, 3 and 5, carry v.
            for (int k = 1; k < 6; k += 2)
                m_transparencyBytes[k] = char(m_colorKey);
            return;
        }
    }
    m_colorType = png::kTrueColorAlpha;
    m_bytesPerPixel = 4;
}

void PngEncoder::rawRow(int y, uchar* out) const
{
    // PNG row y is stored row height - 1 - y, and each stored row is width * 4 bytes long.
    const uchar* row = pixels() + qint64(m_height - 1 - y) * m_width * 4;
    const bool alpha = m_image.Alpha();
    switch (m_colorType) {
    case png::kGrey:
        for (int x = 0; x < m_width; ++x, row += 4)
            *out++ = (alpha && row[3] == 0) ? uchar(m_greyKey) : row[0];
        break;
    case png::kIndexed: {
        // Neighbouring pixels mostly repeat: look up only on a change.
        qint32 last = 0;
        uchar lastIndex = 0;
        bool haveLast = false;
        for (int x = 0; x < m_width; ++x, row += 4) {
            qint32 value;
            std::memcpy(&value, row, 4);
            if (!haveLast || value != last) {
                // Each pixel value is present in m_colors, so lower_bound lands on its exact
                // entry.
                const auto at = std::lower_bound(m_colors.begin(), m_colors.end(), value);
                lastIndex = m_paletteIndex[size_t(at - m_colors.begin())];
                last = value;
                haveLast = true;
            }
            *out++ = lastIndex;
        }
        break;
    }
    case png::kTrueColor:
        for (int x = 0; x < m_width; ++x, row += 4, out += 3) {
            if (alpha && row[3] == 0 && m_colorKey >= 0) {
                out[0] = out[1] = out[2] = uchar(m_colorKey);
            } else {
                // Memory order is B, G, R, while PNG wants R, G, B. For opaque pixels,
                // premultiplied and straight values are the same.
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
            }
        }
        break;
    default:
        for (int x = 0; x < m_width; ++x, row += 4, out += 4) {
            const unsigned a = row[3];
            if (a == 255) {
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
            } else if (a == 0) {
                out[0] = out[1] = out[2] = 0;
            } else {
                out[0] = zw::unpremultiplied(row[2], a);
                out[1] = zw::unpremultiplied(row[1], a);
                out[2] = zw::unpremultiplied(row[0], a);
            }
            out[3] = uchar(a);
        }
        break;
    }
}

int PngEncoder::chosenFilter() const
{
    // An unset or out-of-range property means the default. The default resolves to None for grey
    // and indexed images and to Paeth otherwise.
    int choice = m_properties.isSet(zw::pngProp_FilterMethod) ? m_properties.filter() : zw::filterDefault;
    if (choice < zw::filterDefault || choice > zw::filterAdaptive)
        choice = zw::filterDefault;
    if (choice == zw::filterDefault)
        choice = (m_colorType == png::kGrey || m_colorType == png::kIndexed) ? zw::filterNone : zw::filterPaeth;
    return choice;
}

std::optional<QByteArray> PngEncoder::compressedRows() const
{
    // length counts a row's sample bytes, without its leading filter-type byte.
    const size_t length = size_t(m_width) * size_t(m_bytesPerPixel);
    const int choice = chosenFilter();
    std::vector<uchar> filtered((length + 1) * size_t(m_height));
    // previous starts zeroed, so the first row is filtered against a row of zeros.
    std::vector<uchar> previous(length, 0);
    std::vector<uchar> current(length);
    for (int y = 0; y < m_height; ++y) {
        rawRow(y, current.data());
        // The property's fixed choices follow the filter types' order from filterNone on.
        const png::FilterType filter = choice == zw::filterAdaptive
            ? adaptiveFilter(current.data(), previous.data(), length, m_bytesPerPixel, y == 0)
            : png::FilterType(choice - zw::filterNone);
        uchar* out = filtered.data() + size_t(y) * (length + 1);
        out[0] = uchar(filter);
        filterRow(filter, current.data(), previous.data(), length, m_bytesPerPixel, out + 1);
        // After the swap, the unfiltered row just read becomes the row above. rawRow then
        // overwrites the other buffer on the next pass.
        std::swap(previous, current);
    }
    bool ok = false;
    QByteArray compressed = compressWith(m_zlib, filtered.data(), filtered.size(), ok);
    if (!ok)
        return std::nullopt;
    return compressed;
}

QByteArray PngEncoder::backgroundData()
{
    if (!m_properties.isSet(zw::pngProp_DefaultBkgColor))
        return {};
    const quint32 color = m_properties.background();
    // The stored colour holds red in its lowest byte.
    const uchar r = uchar(color), g = uchar(color >> 8), b = uchar(color >> 16);
    QByteArray data;
    if (m_colorType == png::kGrey) {
        appendBE16(data, r);
    } else if (m_colorType == png::kIndexed) {
        int index = -1;
        // The background is matched against the unpremultiplied RGB already in the palette.
        for (int i = 0; i + 2 < m_palette.size(); i += 3)
            if (uchar(m_palette[i]) == r && uchar(m_palette[i + 1]) == g && uchar(m_palette[i + 2]) == b) {
                index = i / 3;
                break;
            }
        // If the colour is missing and the palette has room, it is appended as a new entry. This
        // is why the method is non-const and must run before PLTE is written. When the palette is
        // full, no bKGD is written.
        if (index < 0 && m_palette.size() / 3 < qsizetype(kMaxPaletteColors)) {
            index = int(m_palette.size() / 3);
            m_palette.append(char(r)).append(char(g)).append(char(b));
        }
        if (index >= 0)
            data.append(char(index));
    } else {
        appendBE16(data, r);
        appendBE16(data, g);
        appendBE16(data, b);
    }
    return data;
}

bool PngEncoder::appendTextChunks(QByteArray& png, bool leading) const
{
    bool ok = true;
    // Title and Author are written before PLTE. The other standard texts and the custom texts
    // follow IDAT.
    static constexpr int kLeading[] = {zw::pngProp_Title, zw::pngProp_Author};
    static constexpr int kTrailing[] = {zw::pngProp_Description, zw::pngProp_Copyright, zw::pngProp_CreationTime,
                                        zw::pngProp_Software, zw::pngProp_Disclaimer, zw::pngProp_Warning,
                                        zw::pngProp_Source, zw::pngProp_Comment};
    auto writeText = [&](const QString& keyword, const QString& text) {
        // appendChunk is evaluated before ok, so later chunks are still written after one fails.
        // The chunk data is keyword, NUL, then text, each in the ANSI encoding.
        ok = appendChunk(png, m_zlib, png::kTEXT, zw::ansi::fromUnicode(keyword) + '\0' + zw::ansi::fromUnicode(text)) && ok;
    };
    auto writeStandard = [&](int id) {
        if (m_properties.isSet(id))
            writeText(PngPropertyStore::standardKeyword(id), m_properties.text(id));
    };
    if (leading) {
        for (const int id : kLeading)
            writeStandard(id);
        return ok;
    }
    for (const int id : kTrailing)
        writeStandard(id);
    for (const PngPropertyStore::CustomText& custom : m_properties.customTexts()) {
        if (custom.text.size() > kZtxtThreshold) {
            const QByteArray text = zw::ansi::fromUnicode(custom.text);
            bool compressed = false;
            const QByteArray data = compressWith(
                m_zlib, reinterpret_cast<const uchar*>(text.constData()), size_t(text.size()), compressed);
            if (compressed) {
                // zTXt data is keyword, NUL, a compression-method byte of 0, then the compressed
                // text. If compression fails, the text is written as plain tEXt instead.
                ok = appendChunk(png, m_zlib, png::kZTXT, zw::ansi::fromUnicode(custom.keyword) + '\0' + '\0' + data) && ok;
                continue;
            }
        }
        writeText(custom.keyword, custom.text);
    }
    return ok;
}

std::optional<QByteArray> PngEncoder::encode()
{
    analyseColors();
    if (m_trueColor)
        planTrueColor();
    else
        planPalette();
    // The background must be resolved before PLTE is written, because it may extend the palette.
    const QByteArray background = backgroundData();
    const std::optional<QByteArray> imageData = compressedRows();
    if (!imageData)
        return std::nullopt;

    QByteArray png(reinterpret_cast<const char*>(png::kSignature.data()), qsizetype(png::kSignature.size()));
    QByteArray header(13, '\0');
    png::writeBE32(reinterpret_cast<uchar*>(header.data()), quint32(m_width));
    png::writeBE32(reinterpret_cast<uchar*>(header.data()) + 4, quint32(m_height));
    // Bit depth is always 8. Bytes 10 to 12 stay zero, which selects the standard compression and
    // filter methods and no interlacing.
    header[8] = 8;
    header[9] = char(m_colorType);
    bool ok = appendChunk(png, m_zlib, png::kIHDR, header);
    ok = appendTextChunks(png, true) && ok;
    // The chunks follow the order the format requires: PLTE, then bKGD and tRNS, all before IDAT.
    if (m_colorType == png::kIndexed)
        ok = appendChunk(png, m_zlib, png::kPLTE, m_palette) && ok;
    if (!background.isEmpty())
        ok = appendChunk(png, m_zlib, png::kBKGD, background) && ok;
    if (!m_transparencyBytes.isEmpty())
        ok = appendChunk(png, m_zlib, png::kTRNS, m_transparencyBytes) && ok;
    ok = appendChunk(png, m_zlib, png::kIDAT, *imageData) && ok;
    if (m_properties.isSet(zw::pngProp_DateTimeModified)) {
        const QDateTime& t = m_properties.modified();
        QByteArray time;
        // The year takes two big-endian bytes, and month, day, hour, minute and second take one
        // byte each.
        appendBE16(time, unsigned(t.date().year()));
        time.append(char(t.date().month())).append(char(t.date().day()));
        time.append(char(t.time().hour())).append(char(t.time().minute())).append(char(t.time().second()));
        ok = appendChunk(png, m_zlib, png::kTIME, time) && ok;
    }
    ok = appendTextChunks(png, false) && ok;
    ok = appendChunk(png, m_zlib, png::kIEND, {}) && ok;
    // A failure in any chunk discards the whole file.
    if (!ok)
        return std::nullopt;
    return png;
}
