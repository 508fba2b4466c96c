/*
 * Converts between bytes and hexadecimal text through two tables that the constructor fills: the
 * digit pair for every byte value, and the value of every ASCII character, with -1 for non-digits.
 * Both conversions only read the tables, so one object serves any number of calls.
 */
#include "util/HexRoutines.h"

namespace {

constexpr char UpperDigits[] = "0123456789ABCDEF";
constexpr int DigitBits = 4;
constexpr int LowNibble = 0x0F;
constexpr int DecimalDigits = 10;

} // namespace

HexRoutines::HexRoutines()
{
    // Byte 0xAB splits into high nibble 10 and low nibble 11, which gives the pair "AB".
    for (std::size_t byte = 0; byte < m_digits.size(); ++byte)
        m_digits[byte] = {UpperDigits[byte >> DigitBits], UpperDigits[byte & LowNibble]};
    m_values.fill(NotADigit);
    for (int digit = 0; digit < DecimalDigits; ++digit)
        m_values[std::size_t('0' + digit)] = qint8(digit);
    for (int letter = 0; letter < 6; ++letter) {
        m_values[std::size_t('A' + letter)] = qint8(DecimalDigits + letter);
        m_values[std::size_t('a' + letter)] = qint8(DecimalDigits + letter);
    }
}

QString HexRoutines::toSpacedHex(QByteArrayView bytes) const
{
    if (bytes.isEmpty())
        return {};
    // Three characters per byte, less the final space: 3 bytes give 8 characters, and the spaces
    // filled in here stay between the pairs.
    QString text(bytes.size() * 3 - 1, QLatin1Char(' '));
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i, out += 3) {
        const auto& pair = m_digits[uchar(bytes[i])];
        out[0] = QLatin1Char(pair[0]);
        out[1] = QLatin1Char(pair[1]);
    }
    return text;
}

QByteArray HexRoutines::fromHexText(const QString& text) const
{
    QByteArray bytes;
    bytes.reserve(text.size() / 2 + 1);
    bool pairOpen = false; // the last byte has its first digit only
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == 0)
            break;
        // Units of 128 and above lie past the table and count as non-digits.
        const int value = unit < m_values.size() ? m_values[unit] : NotADigit;
        if (value == NotADigit) {
            pairOpen = false;
        } else if (pairOpen) {
            // For the second digit, the stored first digit moves up one nibble: "4" followed by
            // "1" gives 0x41.
            bytes.back() = char((uchar(bytes.back()) << DigitBits) | value);
            pairOpen = false;
        } else {
            bytes.append(char(value));
            pairOpen = true;
        }
    }
    return bytes;
}
