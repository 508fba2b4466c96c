#pragma once

#include "image/render/PixelBuffer.h"

// The per-row loops of the drawing pipeline that carry nearly all its work,
// each with a portable form and, where the processor has AVX2, a vector form
// chosen at run time. Both forms give the same bytes for every input.
namespace PixelKernels {

enum class Level { Portable, Avx2 };

// The best level this processor runs.
Level supportedLevel();
// The level in use; setLevel() lets the tests reach every form (clamped to supportedLevel()).
Level level();
void setLevel(Level wanted);

// Source over a 32-bit target without grey: `count` premultiplied pixels at
// byte opacity `opacity`; alpha-0 pixels and bytes that would not fit are left alone.
void blendRow32(const uchar* source, uchar* target, int count, unsigned opacity);
// The same onto a 24-bit (B, G, R) target.
void blendRow24(const uchar* source, uchar* target, int count, unsigned opacity);

// Where a destination column or row of the scaler samples the source: index1
// with weight1 (0 when index0 stands alone, then index1 == index0).
struct AxisSample {
    int index0;
    int index1;
    double weight0;
    double weight1;
};

// One bilinear destination row from the source rows row0 (weight rowWeight0)
// and row1 (weight rowWeight1): each byte the truncated double sum of the four
// samples times column weight x row weight, added in a fixed order.
void bilinearRow(const uchar* row0, const uchar* row1, double rowWeight0, double rowWeight1,
                 const AxisSample* columns, int count, uchar* dest);

// The inverse mapping of the rotation: canvas pixel centres turned by the
// angle and divided by the scale factors land on the source rectangle.
struct RotationMap {
    PixelView image;
    PixelRect rect;
    double cosine;
    double sine;
    double scaleX;
    double scaleY;
    double centre;
};

// Canvas row `canvasY` (from the top) of `side` pixels, written into `out`;
// pixels that map outside the source rectangle become transparent (0).
void rotateRow(const RotationMap& map, int canvasY, int side, bool bilinear, uchar* out);

} // namespace PixelKernels
