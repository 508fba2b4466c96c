#pragma once

#include <QtGlobal>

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

} // namespace Mod_Y
