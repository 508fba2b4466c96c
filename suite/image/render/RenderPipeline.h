#pragma once

#include "image/render/PixelBuffer.h"

// The image object's own drawing pipeline: mirroring copy, scaler, lightening,
// blend engine and rotation, working directly on 32-bit premultiplied pixels.
// Every output byte follows fixed arithmetic, so results are the same anywhere.
namespace RenderPipeline {

// A copy of `rect` of `image` mirrored left-right and/or top-bottom within the rectangle.
bool mirrorCopy(const PixelView& image, const PixelRect& rect, bool horizontal, bool vertical, PixelBuffer& out);

// `rect` of `image` scaled to `destWidth` x `destHeight` into `dest` (bottom-up,
// stride destWidth * 4): nearest neighbour, or bilinear weights in double
// precision truncated per byte. Samples never leave the rectangle.
void scaleInto(const PixelView& image, const PixelRect& rect, uchar* dest, int destWidth, int destHeight,
               bool bilinear);
bool scale(const PixelView& image, const PixelRect& rect, int destWidth, int destHeight, bool bilinear,
           PixelBuffer& out);

// Lightens (percent > 0) or darkens (percent < 0) premultiplied pixels in place.
void lighten(uchar* pixels, qint64 pixelCount, float percent);
// `rect` of `image` copied into a new buffer and lightened.
bool lightenCopy(const PixelView& image, const PixelRect& rect, float percent, PixelBuffer& out);

// The picture the blend engine writes into: 24-bit (B, G, R) or 32-bit
// (B, G, R, A) rows stored bottom-up. Its top-left pixel stands at
// (originX, originY) of the drawing surface.
struct BlendTarget {
    uchar* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    int bytesPerPixel = 4;
    int originX = 0;
    int originY = 0;
};

// Draws `rect` of `source` with its top-left at (destX, destY) at byte opacity
// `opacity` (0..255), in grey when grayScale is not -1. Pixels outside the
// target are not drawn; source pixels with alpha 0 leave the target alone.
void blend(const PixelView& source, const PixelRect& rect, BlendTarget& target, int destX, int destY, int opacity,
           int grayScale);

// A square canvas of side round(sqrt(destWidth^2 + destHeight^2)) holding
// `rect` of `image` scaled to destWidth x destHeight and turned by `angle`
// whole degrees (clockwise on screen) about the canvas centre. Each canvas
// pixel centre maps back onto the rectangle; pixels that land outside it stay
// transparent. Nearest neighbour takes the pixel under the exact position.
// Bilinear sampling steps along each row in fixed point (32 fraction bits)
// with 14-bit weights, so a byte is the exact bilinear value truncated or one
// level off it (see PixelKernels::rotateBilinearSpan).
bool rotate(const PixelView& image, const PixelRect& rect, int destWidth, int destHeight, float angle,
            bool bilinear, PixelBuffer& canvas);

// The canvas side rotate() uses.
int rotationCanvasSide(int destWidth, int destHeight);

} // namespace RenderPipeline
