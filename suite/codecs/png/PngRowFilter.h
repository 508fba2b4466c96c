#pragma once

#include <QtGlobal>

#include <cstddef>

namespace png {

// Undoes the row filter a row's first byte names (FilterType): `filtered` as stored (after its filter-type byte)
// becomes `row`; `above` is the unfiltered row before (zeros for the first
// row of an image or pass), `step` the byte distance to the same byte of the
// pixel on the left. For an unknown filter type the row is copied as stored
// and the result is false.
bool unfilterRow(int filterByte, const uchar* filtered, uchar* row, const uchar* above, size_t length, unsigned step);

// The same for a row of `count` 8-bit RGB pixels (RGBA when `alpha`), also
// storing them to consecutive `pixels` as the image holds them: B, G, R, A,
// premultiplied; an RGB pixel whose R << 16 | G << 8 | B equals `key` as 0.
bool unfilterRowToPixels(int filterByte, const uchar* filtered, uchar* row, const uchar* above, int count,
                         bool alpha, uchar* pixels, quint32 key);

} // namespace png
