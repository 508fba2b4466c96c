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

} // namespace png
