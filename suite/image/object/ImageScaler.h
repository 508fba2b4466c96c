#pragma once

class clsImageMMX;

// Plain resizing and mirroring of whole images in the shared 32-bit layout,
// used where no drawing engine takes part (copies between image objects).
namespace ImageScaler {

// Fills target's whole buffer with source scaled to target's size: nearest
// neighbour, or bilinear with highQuality. False when either has no buffer.
bool scaleInto(const clsImageMMX& source, clsImageMMX& target, bool highQuality);

// Mirrors the image in place: left-right and/or top-bottom.
void mirror(clsImageMMX& image, bool horizontal, bool vertical);

} // namespace ImageScaler
