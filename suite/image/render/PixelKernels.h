#pragma once

#include "image/render/PixelBuffer.h"

// The per-row loops of the drawing pipeline that carry nearly all its work,
// each with a portable form and vector forms (SSE2, the x86-64 baseline, and
// AVX2 where the processor has it) chosen at run time. Every form gives the
// same bytes for every input.
namespace PixelKernels {

enum class Level { Portable, Sse2, Avx2 };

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

// Source positions of one canvas row of the bilinear rotation, in fixed point
// with `rotationFractionBits` fraction bits, on the grid of pixel centres
// (x - 0.5, y - 0.5 from the rectangle's top-left corner, y downwards): the
// whole part is the upper-left neighbour, the fraction its partner's weight.
constexpr int rotationFractionBits = 32;
struct RotationWalk {
    qint64 x;
    qint64 y;
    qint64 stepX;
    qint64 stepY;
};

// `count` canvas pixels written into `out`, pixel i sampled at walk + i x step
// over `rect` of `image`, with transparent pixels around the rectangle. The
// fraction is cut to 14 bits and the weights are (1 - fx)(1 - fy), fx(1 - fy),
// (1 - fx)fy and fxfy in units of 2^-14 summing to exactly 1; each byte is the
// weighted sum, truncated. Against exact bilinear weights at the exact position
// a byte moves by less than 0.07 before truncation, so it is the exact value
// truncated or one level from it.
void rotateBilinearSpan(const PixelView& image, const PixelRect& rect, const RotationWalk& walk, int count,
                        uchar* out);

} // namespace PixelKernels
