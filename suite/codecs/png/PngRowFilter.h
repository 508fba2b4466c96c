#pragma once

#include <QtGlobal>

#include <cstddef>

namespace png {

// Undoes a row filter in place: `above` is the unfiltered row before (zeros
// for the first row of an image or pass), `step` the byte distance to the
// same byte of the pixel on the left. False for an unknown filter type.
bool unfilterRow(int filter, uchar* row, const uchar* above, size_t length, unsigned step);

} // namespace png
