#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

// Byte to hexadecimal text and back, through lookup tables built once.
class HexRoutines {
public:
    HexRoutines();

    // "00 FF 10": two upper-case digits per byte, one space between bytes.
    QString toSpacedHex(QByteArrayView bytes) const;
    // Reads the hexadecimal digits of the text (any case) and ignores every
    // other character. Digits pair into bytes, first digit high; a non-digit
    // between the two digits of a pair ends that byte with the single digit's
    // value, as does the end of the text; a NUL character ends the reading.
    QByteArray fromHexText(const QString& text) const;

private:
    static constexpr int NotADigit = -1;
    std::array<std::array<char, 2>, 256> m_digits{};
    std::array<qint8, 128> m_values{};
};
