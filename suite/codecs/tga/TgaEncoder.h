#pragma once

#include "codecs/common/DistinctColours.h"

#include <QByteArray>
#include <vector>

class clsImageMMX;

namespace tga {

struct EncodeOptions {
    bool keepPremultipliedAlpha = false;
    bool compress = false;
    bool reduceBitDepth = false;
};

// Writes an image object (which must hold pixels) as a version 2 Targa file.
class TgaEncoder {
public:
    TgaEncoder(const clsImageMMX& image, const EncodeOptions& options);

    QByteArray encode();

private:
    enum class PixelForm { Grey, Indexed, Bgr, Premultiplied, Straight };

    const uchar* pixels() const;
    void chooseForm();
    void appendHeader(QByteArray& out) const;
    void appendColourMap(QByteArray& out) const;
    // Pixel data, run-length encoded when that is smaller (sets m_compressed).
    QByteArray buildPixelData();
    void convertRow(const uchar* pixels, uchar* out) const;
    void appendExtensionArea(QByteArray& out) const;
    static void appendFooter(QByteArray& out, quint32 extensionOffset);

    const clsImageMMX& m_image;
    EncodeOptions m_options;
    PixelForm m_form = PixelForm::Bgr;
    int m_pixelBytes = 3;
    bool m_compressed = false;
    DistinctColours m_colours;
};

} // namespace tga
