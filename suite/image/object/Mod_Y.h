#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QFile;

// Shared image routines used by the decoders, the encoders and the image object.
namespace Mod_Y {

// DWORD-aligned size in bytes of one row of `width` pixels at `bitsPerPixel`.
qint64 AlignedScanBytes(int bitsPerPixel, int width);

// Reverses the four bytes of a 32-bit value.
qint32 SwapBytes32(qint32 value);

// Classifies 32-bit B,G,R,A data of unknown alpha meaning. `imageType` is in/out:
// -1 on entry skips the scan (opaque); on return 1 (opaque), 6 (straight alpha)
// or 7 (premultiplied). With `apply`, opaque data gets alpha 255 everywhere and
// straight data is premultiplied in place. Returns whether the image has alpha.
bool ClassifyAlpha(uchar* pixels, qint64 pixelCount, bool apply, int& imageType);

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

} // namespace Mod_Y
