#pragma once
// Mod_Y: alpha classification of 32-bit pixels, apart so that reading a PNG needs no more of the module.

#include <QtGlobal>

namespace Mod_Y {

// Classifies 32-bit B,G,R,A data of unknown alpha meaning. `imageType` is in/out:
// -1 on entry skips the scan (opaque); on return 1 (opaque), 6 (straight alpha)
// or 7 (premultiplied). With `apply`, opaque data gets alpha 255 everywhere and
// straight data is premultiplied in place. Returns whether the image has alpha.
bool ClassifyAlpha(uchar* pixels, qint64 pixelCount, bool apply, int& imageType);

} // namespace Mod_Y
