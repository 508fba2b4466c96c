#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

class clsImageMMX;

namespace tgatest {

// Fields of an 18-byte Targa header followed by the given sections.
struct TgaFile {
    int imageType = 2;
    int width = 1;
    int height = 1;
    int depth = 24;
    int descriptor = 0;
    int colourMapType = 0;
    int firstEntry = 0;
    int mapLength = 0;
    int mapEntryBits = 0;
    QByteArray id;
    QByteArray colourMap;
    QByteArray pixels;
    QByteArray tail;

    QByteArray bytes() const;
};

// A version 2 extension area with the given attributes type, then the footer pointing at it.
QByteArray extensionAreaAndFooter(qint64 extensionOffset, int attributesType);

// A run-length file whose packets may run on into the next row, rewritten with
// every such packet split at the row's end; the rest of the file is kept.
QByteArray packetsSplitAtRowEnds(const QByteArray& file);

bool decode(const QByteArray& bytes, clsImageMMX& image);

using Bgra = std::array<int, 4>;
// Stored B, G, R, A of pixel (x, y), y counted from the top.
Bgra pixelAt(const clsImageMMX& image, int x, int y);

// The premultiplied bottom-up B, G, R, A bytes an image object holds.
QByteArray pixelBytes(const clsImageMMX& image);

struct Reference {
    int width = 0;
    int height = 0;
    QByteArray pixels; // premultiplied B, G, R, A, bottom-up
    bool alpha = false;
};
// The file as ImageMagick's convert reads it, premultiplied and classified
// the way our decoders finish; empty when convert fails. With invertAlpha the
// straight alpha read is turned over (255 - a) first.
std::optional<Reference> magickReference(const QString& path, bool invertAlpha = false);

} // namespace tgatest
