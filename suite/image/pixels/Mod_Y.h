#pragma once
// Mod_Y: pixel-format routines (row sizes, byte order, grey weights, alpha) shared by the codecs, the encoders and the image object.

#include "image/pixels/Mod_YAlpha.h"

#include <zeltwerk2010/StdPicture.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

class QFile;
class QImage;
class clsImageMMX;

// Shared image routines used by the decoders, the encoders and the image object.
namespace Mod_Y {

// DWORD-aligned size in bytes of one row of `width` pixels at `bitsPerPixel`.
qint64 AlignedScanBytes(int bitsPerPixel, int width);

// Reverses the four bytes of a 32-bit value.
qint32 SwapBytes32(qint32 value);

// Weights of grey = wR * R + wG * G + wB * B for an eGrayScaleFormulas value;
// unknown formulas take the NTSC/PAL weights.
struct GrayWeights {
    float wR;
    float wG;
    float wB;
};
GrayWeights GrayscaleWeights(int formula);

// A bitmap picture decoded from bytes[start, start + length) (length 0: to the
// end), for the formats the system's picture loader reads: BMP (32-bit data as
// stored, not premultiplied), JPEG, ICO and CUR. A null picture otherwise.
zw::StdPicture PictureFromBytes(const QByteArray& bytes, qint64 start, qint64 length);

// A picture of the given type owning the handle.
zw::StdPicture PictureFromHandle(qintptr handle, int pictureType);

// A bitmap picture owning a new 32-bit copy of the image (straight alpha).
zw::StdPicture PictureFromImage(const QImage& image);

// Opens an image file: for reading (must exist; whatever its permission bits
// say about writing), or for writing (created, or truncated keeping the
// permissions of the file it replaces). Null on failure.
std::unique_ptr<QFile> OpenImageFile(const QString& name, bool forReading);

// Whether anything (file or folder) exists under this name.
bool ImageFileExists(const QString& name);

// Makes the file writable, then deletes it; false when either step fails.
bool DeleteImageFile(const QString& name);

// Whether the shared library can be loaded and exports the function.
bool LibraryExports(const QString& library, const char* function);

// A region (the caller deletes it) of the image's visible pixels: style 0 the
// bounding box, 1 one rectangle per row from the first to the last visible
// pixel, 2 one rectangle per run. The whole image without alpha; 0 when no
// pixel is visible, without a buffer or for another style.
qintptr RegionFromAlpha(const clsImageMMX& image, int style);

} // namespace Mod_Y
