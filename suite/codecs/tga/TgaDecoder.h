#pragma once

#include <QtGlobal>
#include <array>
#include <vector>

class DecodeTarget;
class StraightAlphaRows;

namespace tga {

// 5-bit channel value to 8 bits: c * 8 + (c AND 7).
using Expand5Table = std::array<uchar, 32>;
Expand5Table makeExpand5Table();

// Reads one Targa image from a byte range into a decode target. Serves one load.
class TgaDecoder {
public:
    TgaDecoder(const uchar* data, qint64 length, const Expand5Table& expand5);

    // False, with the target untouched, when the data is not a plausible Targa
    // file; False with the target released when the pixel data is damaged.
    bool decodeInto(DecodeTarget& target);

private:
    struct Header {
        int idLength = 0;
        int colourMapType = 0;
        int imageType = 0;
        int firstEntry = 0;
        int mapLength = 0;
        int mapEntryBits = 0;
        int width = 0;
        int height = 0;
        int depth = 0;
        int descriptor = 0;
        int pixelBytes = 0;
        qint64 mapBytes = 0;
        qint64 pixelOffset = 0;
    };

    bool recognise();
    bool endsWithSignature() const;
    bool attributeBitInUse() const;
    bool colourMapped() const;
    bool runLength() const;
    bool pixelDataCanFill() const;
    void buildColourTable();
    bool decodeRows(uchar* bits, StraightAlphaRows* alpha);
    bool readRunLengthRow(qint64& pos, uchar* row) const;
    void placeRow(const uchar* stored, uchar* target) const;

    const uchar* m_data;
    qint64 m_length;
    const Expand5Table& m_expand5;
    Header m_header;
    bool m_pixelAlpha = false;
    bool m_attributeInUse = false;
    std::vector<uchar> m_colourTable;
};

} // namespace tga
