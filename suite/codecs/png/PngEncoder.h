#pragma once

#include "codecs/png/PngFormat.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <vector>

class clsImageMMX;
class PngPropertyStore;
class ZlibBinding;

// Writes an image as a PNG in memory: the smallest exact colour type at
// 8 bits, row filters, one IDAT, and the chunks of the property store.
class PngEncoder {
public:
    PngEncoder(const clsImageMMX& image, const PngPropertyStore& properties, const ZlibBinding& zlib);

    // The complete PNG file; none when compression fails.
    std::optional<QByteArray> encode();

private:
    enum class Transparency { None, Single, Several };

    void analyseColors();
    void planPalette();
    void planTrueColor();
    void rawRow(int y, uchar* out) const;
    int chosenFilter() const;
    std::optional<QByteArray> compressedRows() const;
    QByteArray backgroundData();
    bool appendTextChunks(QByteArray& png, bool leading) const;
    // The image's premultiplied pixels, bottom row first.
    const uchar* pixels() const;

    const clsImageMMX& m_image;
    const PngPropertyStore& m_properties;
    const ZlibBinding& m_zlib;
    const int m_width;
    const int m_height;

    // Up to 256 distinct premultiplied B, G, R, A values, ascending as signed
    // 32-bit integers; empty once a 257th colour made the image true colour.
    std::vector<qint32> m_colors;
    bool m_trueColor = false;
    Transparency m_transparency = Transparency::None;

    png::ColorType m_colorType = png::kIndexed;
    int m_bytesPerPixel = 1;
    int m_greyKey = -1;      // grey images: level written for transparent pixels
    int m_colorKey = -1;     // RGB images: v for the key (v, v, v)
    std::vector<uchar> m_paletteIndex; // palette index of each entry of m_colors
    QByteArray m_palette;
    QByteArray m_transparencyBytes;
};
