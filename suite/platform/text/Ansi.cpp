/*
 * Converts between text and single bytes of the code page. Bytes and units below 0x80 and from
 * 0xA0 to 0xFF map to themselves. Only 0x80 to 0x9F go through a table, which byteFor searches
 * backwards for the reverse direction.
 */
#include "platform/text/Ansi.h"

#include <array>

namespace zw::ansi {
namespace {

constexpr char16_t FirstHighControl = 0x80;
constexpr char16_t FirstLatin1Symbol = 0xA0;
constexpr char16_t ByteLimit = 0x100;
constexpr char Unmappable = '?';

// Bytes 80 to 9F; the unassigned ones keep their own value.
constexpr std::array<char16_t, FirstLatin1Symbol - FirstHighControl> HighBytes = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char byteFor(char16_t unit)
{
    if (unit < FirstHighControl || (unit >= FirstLatin1Symbol && unit < ByteLimit))
        return char(unit);
    // A linear search of 32 entries; a unit found at position i becomes byte 0x80 + i.
    for (std::size_t i = 0; i < HighBytes.size(); ++i)
        if (HighBytes[i] == unit)
            return char(FirstHighControl + i);
    // Surrogates and every other unit outside the table land here.
    return Unmappable;
}

} // namespace

QByteArray fromUnicode(const QString& text)
{
    QByteArray bytes;
    // One byte per UTF-16 unit is the most the result can need, since a surrogate pair yields a
    // single byte.
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        // A pair of surrogates is one character outside the code page.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes.append(byteFor(unit.unicode()));
    }
    return bytes;
}

QString toUnicode(QByteArrayView bytes)
{
    // Every byte yields exactly one unit, so the text is sized once and filled in place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes) {
        const auto value = uchar(byte);
        const bool high = value >= FirstHighControl && value < FirstLatin1Symbol;
        *out++ = QChar(high ? HighBytes[value - FirstHighControl] : char16_t(value));
    }
    return text;
}

} // namespace zw::ansi
