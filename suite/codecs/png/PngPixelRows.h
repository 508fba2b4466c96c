#pragma once

#include <QtGlobal>

// The pixel conversions that carry most of a photograph's or screenshot's
// decode, from unfiltered 8-bit rows into consecutive premultiplied B, G, R,
// A pixels. Each has a portable form and vector forms chosen at run time;
// every form gives the same bytes.
namespace png {

// A colour key that no pixel matches.
constexpr quint32 kNoColourKey = 0xFFFFFFFFu;

// RGB samples to opaque pixels; a pixel whose R << 16 | G << 8 | B equals
// `key` is stored as 0.
void convertRgb8Row(const uchar* row, int count, uchar* dst, quint32 key);
// RGBA samples to premultiplied pixels, each colour c × a \ 255.
void convertRgba8Row(const uchar* row, int count, uchar* dst);

} // namespace png
